#pragma once

#include "vexarin_ai/bridge/mcp/mcp_session.h"
#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace lumaroq {

// Variables added to the program's own environment for a child process.
using ProcessEnvironment = QMap<QString, QString>;

// Starts a process with piped standard streams (executable, arguments, extra environment, working
// folder; an empty folder keeps the program's own) and gives it running. Throws on failure; the
// failure's what() is its text form.
using McpProcessStarter = std::function<std::unique_ptr<QProcess>(
    const QString &executable, const QStringList &arguments, const ProcessEnvironment &environment,
    const QString &workingFolder)>;

// The platform's process start: the child in a process group of its own, so that stopping it can
// end everything it started.
std::unique_ptr<QProcess> startMcpProcess(const QString &executable, const QStringList &arguments,
                                          const ProcessEnvironment &environment, const QString &workingFolder);

struct StdioMcpClientOptions {
    std::chrono::milliseconds callTimeout = std::chrono::seconds(150);
    // The first start may download the runner's Python and the server package.
    std::chrono::milliseconds initializeTimeout = std::chrono::seconds(300);
    // How long a stopped server may take to end after its input closed before its tree is killed.
    std::chrono::milliseconds stopGrace = std::chrono::seconds(2);
    // Bytes of one line of the server's output. A tool result may carry a picture in base64: a 4K
    // screenshot as PNG takes up to some 20 MB, a third more in base64. A longer line is refused
    // before it is held whole (see StdioMcpClient).
    qsizetype maxLineLength = 32 * 1024 * 1024;
    QString clientName = QStringLiteral("Lumaroq");
    QString clientVersion = QStringLiteral("1");
    McpProcessStarter starter = startMcpProcess;
};

// An MCP server run as a child process, spoken to in newline-delimited JSON-RPC 2.0 over its
// standard input and output. Offers no client capabilities and refuses every server request but
// ping. A server that exits is started again by the next request. A server that writes a line
// longer than the options allow is ended with its tree, as one whose answers can no longer be told
// apart: every waiting request fails, and the next request starts it again.
class StdioMcpClient : public QObject, public McpSession {
    Q_OBJECT
public:
    StdioMcpClient(QString executable, QStringList arguments, ProcessEnvironment environment,
                   StdioMcpClientOptions options = {}, QObject *parent = nullptr);
    // Kills a server that still runs, with its tree; waiting requests fail as stopped.
    ~StdioMcpClient() override;

    QCoro::Task<> start() override;
    QCoro::Task<QList<McpTool>> listTools() override;
    QCoro::Task<McpCallResult> callTool(QString name, Json arguments) override;
    QCoro::Task<> stop() override;

    const QString &executable() const { return m_executable; }
    const QStringList &arguments() const { return m_arguments; }
    const ProcessEnvironment &environment() const { return m_environment; }
    bool isRunning() const { return m_process != nullptr; }

    struct PendingRequest;

private:
    QCoro::Task<> launch();
    QCoro::Task<Json> request(QString method, Json params, std::chrono::milliseconds timeout);
    void write(const Json &message);
    void readOutput(QProcess *process);
    void handleLine(const QByteArray &bytes);
    void handleExit(QProcess *process, qint64 pid, int exitCode);
    void refuseLongLine();
    // Takes the process out of the client: its exit and output are no longer seen.
    std::unique_ptr<QProcess> forgetProcess();
    void failPending(const QString &message);

    const QString m_executable;
    const QStringList m_arguments;
    const ProcessEnvironment m_environment;
    const StdioMcpClientOptions m_options;

    std::unique_ptr<QProcess> m_process;
    qint64 m_processId = 0; // also its process group's id
    VexarinSharedFuture<void> m_pendingStart;
    qint64 m_nextId = 1;
    QHash<qint64, std::shared_ptr<PendingRequest>> m_pending;

    // Standard output not yet ended by a line break.
    struct LineBuffer {
        QByteArray bytes;
        bool afterCarriageReturn = false;
    };
    LineBuffer m_stdout;
};

} // namespace lumaroq
