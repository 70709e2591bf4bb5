#pragma once

#include "vexarin_ai/bridge/mcp/bridge_paths.h"
#include "vexarin_ai/bridge/mcp/bridge_servers.h"

#include <QList>
#include <QString>

#include <memory>

namespace lumaroq {

class StdioMcpClient;

// The three desktop applications' servers, in the order of the settings page's cards, of the
// server list sent to the service and of every loop over the servers.
class ServerRegistry {
public:
    static const BridgeServerSpec &blender();
    static const BridgeServerSpec &rhino();
    static const BridgeServerSpec &sketchup();
    // blender, rhino, sketchup
    static const QList<BridgeServerSpec> &all();

    // The server whose key equals the text exactly, or none.
    static const BridgeServerSpec *byKey(const QString &key);

    // The device service's default session: the package runner with the server's
    // arguments and environment, computed from the paths given (by default those of now).
    static std::unique_ptr<StdioMcpClient> defaultSession(const BridgeServerSpec &spec,
                                                          const BridgePaths &paths = BridgePaths::current());

    // The setup cards' links (settings of the build).
    static QString blenderAddonUrl();
    static QString rhinoPluginUrl();
    static QString sketchupReleasesUrl();
};

} // namespace lumaroq
