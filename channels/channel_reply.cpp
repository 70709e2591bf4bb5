#include "channels/channel_reply.h"

namespace lumaroq {

ChannelReply ChannelReply::success(QVariant result)
{
    ChannelReply reply;
    reply.m_result = std::move(result);
    return reply;
}

ChannelReply ChannelReply::error(QString code, QString message, QVariant details)
{
    ChannelReply reply;
    reply.m_kind = Kind::error;
    reply.m_code = std::move(code);
    reply.m_message = std::move(message);
    reply.m_details = std::move(details);
    return reply;
}

ChannelReply ChannelReply::notImplemented()
{
    ChannelReply reply;
    reply.m_kind = Kind::notImplemented;
    return reply;
}

ChannelFailure ChannelReply::failure() const
{
    return ChannelFailure(m_code, m_message, m_details);
}

} // namespace lumaroq
