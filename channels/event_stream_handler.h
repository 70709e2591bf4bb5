#pragma once

#include "channels/channel_failure.h"
#include "channels/event_sink.h"

#include <QVariant>

#include <optional>

namespace lumaroq {

// The answering side of an event channel: starts and stops producing events for the listener.
// A failure returned here reaches the listener as an error (start) or the log (stop).
class EventStreamHandler {
public:
    virtual ~EventStreamHandler() = default;
    virtual std::optional<ChannelFailure> start(const QVariant &arguments, EventSink sink) = 0;
    virtual std::optional<ChannelFailure> stop(const QVariant &arguments) = 0;
};

} // namespace lumaroq
