#pragma once

#include "vexarin_ai/bridge/mcp/bridge_servers.h"
#include "vexarin_ai/bridge/device_call.h"
#include "vexarin_ai/bridge/device_link_state.h"
#include "vexarin_ai/bridge/mcp/mcp_session.h"
#include "vexarin_ai/bridge/mcp/mcp_tool.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace lumaroq {

class LocalFilesServer;

// Runs one queued call on the local files server or on an application server's session. Every
// call ends in an outcome written for the assistant; nothing is thrown.
class DeviceCalls : public QObject {
    Q_OBJECT
public:
    // What the device service does for a call: synchronise the servers (and wait), publish a state
    // change, and restart a server whose environment may have gone stale (only one with a token
    // environment is restarted; the hook decides).
    struct Hooks {
        std::function<QCoro::Task<>()> syncServers;
        std::function<void()> notify;
        std::function<void(const BridgeServerSpec &, std::shared_ptr<McpSession>)> restartForEnvironment;
    };

    // The longest answer posted, in UTF-16 code units.
    static constexpr qsizetype answerLimit = 20000;

    DeviceCalls(DeviceLinkState &state, LocalFilesServer &files, Hooks hooks, QObject *parent = nullptr);

    QCoro::Task<ToolOutcome> execute(DeviceCall call);

    // The text unchanged up to the limit; a longer one keeps its start and ends in a line break
    // and "[truncated]", the limit in all.
    static QString limitAnswer(const QString &text);

private:
    QCoro::Task<ToolOutcome> executeFiles(DeviceCall call);
    QCoro::Task<ToolOutcome> executeApplication(BridgeServerSpec spec, DeviceCall call);
    void handleUnreachable(const BridgeServerSpec &spec, const std::shared_ptr<McpSession> &session,
                           bool markReachability);

    DeviceLinkState &m_state;
    QPointer<LocalFilesServer> m_files;
    Hooks m_hooks;
};

} // namespace lumaroq
