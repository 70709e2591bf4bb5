#include "channels/method_channel.h"

#include "channels/channel_missing_handler.h"

namespace lumaroq {

namespace {

QCoro::Task<QVariant> invoke(QPointer<ChannelMessenger> messenger, QString channel, ChannelMethodCall call)
{
    const QString method = call.method;
    std::optional<ChannelReply> reply;
    if (messenger)
        reply = co_await messenger->send(channel, std::move(call));
    if (!reply || reply->kind() == ChannelReply::Kind::notImplemented)
        throw ChannelMissingHandler(channel, method);
    if (reply->kind() == ChannelReply::Kind::error)
        throw reply->failure();
    co_return reply->result();
}

} // namespace

MethodChannel::MethodChannel(QString name, ChannelMessenger &messenger)
    : m_name(std::move(name)), m_messenger(&messenger)
{
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const
{
    // Everything the call needs is copied out first: the channel object may be gone before the
    // reply comes.
    ChannelMethodCall call{std::move(method), std::move(arguments)};
    return invoke(m_messenger, m_name, std::move(call));
}

void MethodChannel::setMethodCallHandler(Handler handler) const
{
    if (m_messenger)
        m_messenger->setMethodHandler(m_name, std::move(handler));
}

} // namespace lumaroq
