#include "channels/event_channel.h"

#include "channels/channel_reply.h"

#include <optional>

namespace lumaroq {

namespace {

QCoro::Task<ChannelReply> ready(ChannelReply reply)
{
    co_return reply;
}

// The producing side's view of one channel: its handler and the sink of the current listener.
struct StreamEnd {
    std::shared_ptr<EventStreamHandler> handler;
    std::optional<EventSink> sink;

    // A replaced or removed handler must not keep feeding the listener.
    ~StreamEnd()
    {
        if (sink)
            sink->deactivate();
    }
};

ChannelReply answer(StreamEnd &end, ChannelMessenger &messenger, const QString &channel, const ChannelMethodCall &call)
{
    if (call.method == QLatin1String("listen")) {
        // A listener that comes without cancelling the last one replaces it.
        if (end.sink) {
            end.sink->deactivate();
            end.sink.reset();
            end.handler->stop(QVariant());
        }
        EventSink sink(messenger, channel);
        if (auto failure = end.handler->start(call.arguments, sink)) {
            sink.deactivate();
            return ChannelReply::error(failure->code(), failure->message(), failure->details());
        }
        end.sink = sink;
        return ChannelReply::success();
    }
    if (call.method == QLatin1String("cancel")) {
        if (!end.sink)
            return ChannelReply::error(QStringLiteral("error"), QStringLiteral("Nothing listens on this channel"));
        end.sink->deactivate();
        end.sink.reset();
        if (auto failure = end.handler->stop(call.arguments))
            return ChannelReply::error(failure->code(), failure->message(), failure->details());
        return ChannelReply::success();
    }
    return ChannelReply::notImplemented();
}

} // namespace

EventChannel::EventChannel(QString name, ChannelMessenger &messenger)
    : m_name(std::move(name)), m_messenger(&messenger)
{
}

std::unique_ptr<ChannelSubscription> EventChannel::listen(ChannelListener listener, QVariant arguments) const
{
    return std::make_unique<ChannelSubscription>(m_messenger.data(), m_name, std::move(arguments), std::move(listener));
}

void EventChannel::setStreamHandler(std::shared_ptr<EventStreamHandler> handler) const
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMethodHandler(m_name, {});
        return;
    }
    auto end = std::make_shared<StreamEnd>();
    end->handler = std::move(handler);
    QPointer<ChannelMessenger> messenger = m_messenger;
    const QString channel = m_name;
    m_messenger->setMethodHandler(m_name, [end, messenger, channel](ChannelMethodCall call) {
        if (!messenger)
            return ready(ChannelReply::notImplemented());
        return ready(answer(*end, *messenger, channel, call));
    });
}

} // namespace lumaroq
