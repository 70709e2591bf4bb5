#pragma once

#include "channels/channel_messenger.h"
#include "channels/channel_subscription.h"
#include "channels/event_stream_handler.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

namespace lumaroq {

// A named channel of events. The listening side calls listen; the producing side registers a
// stream handler on its own end. One listener per channel at a time: a new listen replaces the
// last one on the producing side. Cheap to copy.
class EventChannel {
public:
    explicit EventChannel(QString name, ChannelMessenger &messenger = ChannelMessenger::application());

    const QString &name() const { return m_name; }

    std::unique_ptr<ChannelSubscription> listen(ChannelListener listener, QVariant arguments = {}) const;

    // A null handler stops answering the channel (and silences a running stream).
    void setStreamHandler(std::shared_ptr<EventStreamHandler> handler) const;

private:
    QString m_name;
    QPointer<ChannelMessenger> m_messenger;
};

} // namespace lumaroq
