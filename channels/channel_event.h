#pragma once

#include "channels/channel_failure.h"

#include <QVariant>

#include <optional>

namespace lumaroq {

// One message of an event stream as it crosses the channel: an event, an error, or the end.
struct ChannelEvent {
    enum class Kind { data, error, end };

    Kind kind = Kind::data;
    QVariant value;                        // the event, for data
    std::optional<ChannelFailure> failure; // for error

    static ChannelEvent data(QVariant value) { return {Kind::data, std::move(value), std::nullopt}; }
    static ChannelEvent error(ChannelFailure failure) { return {Kind::error, {}, std::move(failure)}; }
    static ChannelEvent end() { return {Kind::end, {}, std::nullopt}; }
};

} // namespace lumaroq
