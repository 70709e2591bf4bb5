#include "vexarin_ai/bridge/mcp/mcp_tool.h"

namespace lumaroq {

QString toString(ToolRisk risk)
{
    return risk == ToolRisk::read ? QStringLiteral("read") : QStringLiteral("write");
}

McpTool McpTool::fromJson(const Json &j)
{
    McpTool tool;
    const Json &name = json::member(j, "name");
    tool.name = name.is_null() ? QString() : json::textForm(name);
    const Json &description = json::member(j, "description");
    tool.description = description.is_string() ? json::textForm(description) : QString();
    const Json &schema = json::member(j, "inputSchema");
    tool.inputSchema = schema.is_object() ? schema : Json {{"type", "object"}};
    return tool;
}

} // namespace lumaroq
