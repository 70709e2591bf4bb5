#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace lumaroq {

// The one failure of an MCP session: a start that failed, a server that is gone, an error answer
// or a request that got no answer in time.
class McpException : public std::exception {
public:
    explicit McpException(QString message, std::optional<qint64> code = std::nullopt, bool timedOut = false);

    QString message;
    std::optional<qint64> code; // the JSON-RPC error code, when the server gave one
    bool timedOut = false;

    // "McpException(<message>)"
    QString toString() const;
    const char *what() const noexcept override;

private:
    std::string m_what;
};

} // namespace lumaroq
