#include "channels/channel_failure.h"

namespace lumaroq {

ChannelFailure::ChannelFailure(QString code, QString message, QVariant details)
    : m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details))
{
    m_what = toString().toStdString();
}

QString ChannelFailure::toString() const
{
    QString text = QStringLiteral("ChannelFailure(") + m_code;
    if (!m_message.isEmpty())
        text += QStringLiteral(", ") + m_message;
    return text + QLatin1Char(')');
}

} // namespace lumaroq
