#pragma once

#include "vexarin_ai/bridge/mcp/mcp_call_result.h"
#include "vexarin_ai/bridge/mcp/mcp_tool.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace lumaroq {

// A connection to one MCP server, as the device service uses it. Every failure is an McpException.
class McpSession {
public:
    virtual ~McpSession() = default;

    // Makes sure the server runs and is initialised; concurrent callers share one start.
    virtual QCoro::Task<> start() = 0;
    // Starts when needed, then gives the tools of every page in order.
    virtual QCoro::Task<QList<McpTool>> listTools() = 0;
    // Starts when needed, then calls the tool with the argument map.
    virtual QCoro::Task<McpCallResult> callTool(QString name, Json arguments) = 0;
    // Ends the server; requests still waiting fail.
    virtual QCoro::Task<> stop() = 0;
};

} // namespace lumaroq
