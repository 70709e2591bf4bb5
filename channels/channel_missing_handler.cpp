#include "channels/channel_missing_handler.h"

namespace lumaroq {

ChannelMissingHandler::ChannelMissingHandler(QString channel, QString method)
    : m_channel(std::move(channel)), m_method(std::move(method))
{
    m_what = QStringLiteral("No handler for method %1 on channel %2").arg(m_method, m_channel).toStdString();
}

} // namespace lumaroq
