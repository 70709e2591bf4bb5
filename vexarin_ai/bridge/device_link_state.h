#pragma once

#include "vexarin_ai/bridge/bridge_server_status.h"
#include "vexarin_ai/bridge/mcp/mcp_session.h"
#include "vexarin_ai/bridge/mcp/mcp_tool.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace lumaroq {

// What the device link knows of its servers; owned by the device service, read and changed by the
// calls it runs. Sessions are shared so that a call under way keeps its session alive while a stop
// takes it out.
struct DeviceLinkState {
    bool localFilesEnabled = false;
    QStringList workspaces;
    QSet<QString> enabled;
    QSet<QString> allowDangerous;
    QMap<QString, std::shared_ptr<McpSession>> sessions;
    QMap<QString, QList<McpTool>> tools;
    QMap<QString, BridgeServerStatus> statuses;
    QMap<QString, bool> reachability;
};

} // namespace lumaroq
