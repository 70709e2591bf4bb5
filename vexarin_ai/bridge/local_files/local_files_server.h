#pragma once

#include "vexarin_ai/bridge/local_files/command_runner.h"
#include "vexarin_ai/bridge/mcp/mcp_tool.h"

#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace lumaroq {

// The built-in tool server that lets the assistant list, read, search, write and edit files and run
// commands on this PC, always inside the workspace folders the user chose. Every call ends in a
// ToolOutcome; failures are outcomes too.
class LocalFilesServer : public QObject {
    Q_OBJECT
public:
    static constexpr const char *key = "files";
    static QString name() { return QStringLiteral("Local files"); }

    explicit LocalFilesServer(QObject *parent = nullptr);
    explicit LocalFilesServer(CommandRunner::Settings runnerSettings, QObject *parent = nullptr);

    // The seven tools in the order they are announced.
    static const QList<McpTool> &tools();
    // The tools that only read; every other tool's call needs the user's approval.
    static const QSet<QString> &readOnlyTools();
    static ToolRisk riskOf(const QString &tool);

    // Runs one tool over the current workspace folders. Never throws. File work runs on a worker
    // thread.
    QCoro::Task<ToolOutcome> call(QString tool, Json arguments, QStringList workspaces);
    // Ends every command that still runs and whatever the commands started, and refuses new commands
    // until start(); the other tools work on.
    void stop();
    // Runs commands again after a stop.
    void start();

    CommandRunner &runner() { return *m_runner; }

private:
    CommandRunner *m_runner;
};

} // namespace lumaroq
