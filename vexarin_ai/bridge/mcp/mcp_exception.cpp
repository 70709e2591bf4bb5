#include "vexarin_ai/bridge/mcp/mcp_exception.h"

namespace lumaroq {

McpException::McpException(QString message, std::optional<qint64> code, bool timedOut)
    : message(std::move(message))
    , code(code)
    , timedOut(timedOut)
    , m_what(toString().toStdString())
{
}

QString McpException::toString() const
{
    return QStringLiteral("McpException(") + message + QLatin1Char(')');
}

const char *McpException::what() const noexcept
{
    return m_what.c_str();
}

} // namespace lumaroq
