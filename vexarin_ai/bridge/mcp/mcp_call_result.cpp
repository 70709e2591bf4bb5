#include "vexarin_ai/bridge/mcp/mcp_call_result.h"

#include <QStringList>

namespace lumaroq {

McpCallResult McpCallResult::fromJson(const Json &result)
{
    McpCallResult call;
    if (!result.is_object())
        return call;
    QStringList parts;
    const Json &content = json::member(result, "content");
    if (content.is_array()) {
        for (const Json &part : content) {
            const Json &text = json::member(part, "text");
            if (json::member(part, "type") == "text" && text.is_string())
                parts.append(json::qs(text.get<std::string>()));
            else
                parts.append(QStringLiteral("[non-text content omitted]"));
        }
    }
    call.text = parts.join(QLatin1Char('\n'));
    const Json &isError = json::member(result, "isError");
    call.isError = isError.is_boolean() && isError.get<bool>();
    return call;
}

} // namespace lumaroq
