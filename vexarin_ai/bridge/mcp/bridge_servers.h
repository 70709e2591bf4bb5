#pragma once

#include "vexarin_ai/bridge/mcp/bridge_paths.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lumaroq {

// Variables added to the program's own environment for a server process.
using ServerEnvironment = QMap<QString, QString>;

// Everything the bridge knows about one desktop application's MCP server.
struct BridgeServerSpec {
    QString key;     // used in settings, device calls and the server list
    QString name;    // display name
    QString package; // what the package runner installs
    QString version; // the exact package version
    QString command; // what the package provides and is run
    QString python;  // the Python version for the runner
    ServerEnvironment env;
    // Further variables read when a session is made (the SketchUp token), or none.
    ServerEnvironment (*tokenEnvironment)(const BridgePaths &paths) = nullptr;
    QSet<QString> safeTools;      // announced with risk "read"
    QSet<QString> dangerousTools; // run arbitrary code or commands; withheld unless allowed
    QStringList unreachablePatterns;
    QString unreachableHelp; // given to the assistant when the application is not reachable
    int port = 0;            // of the application's add-on, probed for reachability

    bool isDangerous(const QString &tool) const { return dangerousTools.contains(tool); }
    // Case-sensitive: whether the text contains any of the unreachable patterns.
    bool isUnreachableError(const QString &text) const;
    // tool run --no-config --python <python> --from <package>==<version> <command>
    QStringList uvArguments() const;
    // The runner's folders and settings, then `env`, then the token environment; later entries
    // replace earlier ones.
    ServerEnvironment environment(const BridgePaths &paths) const;
};

// SKETCHUP_MCP_TOKEN from the token file that the SketchUp extension writes under the roaming
// application data folder, when it holds exactly 64 hexadecimal digits; otherwise nothing.
ServerEnvironment sketchupTokenEnvironment(const BridgePaths &paths);

} // namespace lumaroq
