#include "vexarin_ai/bridge/device_calls.h"

#include "vexarin_ai/bridge/local_files/local_files_server.h"
#include "vexarin_ai/bridge/mcp/mcp_exception.h"
#include "vexarin_ai/bridge/mcp/server_registry.h"

#include <exception>
#include <optional>

namespace lumaroq {

namespace {

const QString kSettingsPlace = QStringLiteral("(Lumaroq \u2192 Settings \u2192 Desktop bridge)");

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

bool isLocalFilesTool(const QString &name)
{
    for (const McpTool &tool : LocalFilesServer::tools()) {
        if (tool.name == name)
            return true;
    }
    return false;
}

bool hasTool(const QList<McpTool> &tools, const QString &name)
{
    for (const McpTool &tool : tools) {
        if (tool.name == name)
            return true;
    }
    return false;
}

} // namespace

DeviceCalls::DeviceCalls(DeviceLinkState &state, LocalFilesServer &files, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_files(&files)
    , m_hooks(std::move(hooks))
{
}

QString DeviceCalls::limitAnswer(const QString &text)
{
    static const QString tail = QStringLiteral("\n[truncated]");
    if (text.size() <= answerLimit)
        return text;
    return text.left(answerLimit - tail.size()) + tail;
}

QCoro::Task<ToolOutcome> DeviceCalls::execute(DeviceCall call)
{
    if (call.server == QLatin1String(LocalFilesServer::key)) {
        auto pending = executeFiles(std::move(call));
        co_return co_await std::move(pending);
    }
    const BridgeServerSpec *spec = ServerRegistry::byKey(call.server);
    if (spec && m_state.enabled.contains(spec->key)) {
        auto pending = executeApplication(*spec, std::move(call));
        co_return co_await std::move(pending);
    }
    co_return ToolOutcome::failure(QStringLiteral("The ") + quoted(call.server)
                                   + QStringLiteral(" server is not enabled on this PC ") + kSettingsPlace
                                   + u'.');
}

QCoro::Task<ToolOutcome> DeviceCalls::executeFiles(DeviceCall call)
{
    if (!m_state.localFilesEnabled || m_state.workspaces.isEmpty() || !m_files) {
        co_return ToolOutcome::failure(
            QStringLiteral("Local files and terminal is turned off on this PC or has no workspace folder ")
            + kSettingsPlace + u'.');
    }
    if (!isLocalFilesTool(call.tool))
        co_return ToolOutcome::failure(QStringLiteral("Unknown Local files tool ") + quoted(call.tool) + u'.');
    const QPointer<LocalFilesServer> files = m_files;
    auto pending = files->call(call.tool, call.arguments, m_state.workspaces);
    co_return co_await std::move(pending);
}

QCoro::Task<ToolOutcome> DeviceCalls::executeApplication(BridgeServerSpec spec, DeviceCall call)
{
    const QPointer<DeviceCalls> self(this);
    const QString &name = spec.name;
    if (spec.isDangerous(call.tool) && !m_state.allowDangerous.contains(spec.key)) {
        co_return ToolOutcome::failure(
            quoted(call.tool) + QStringLiteral(" is turned off on this PC. It can be allowed in Lumaroq \u2192 "
                                               "Settings \u2192 Desktop bridge."));
    }
    if (!m_state.tools.contains(spec.key) && m_hooks.syncServers) {
        try {
            auto sync = m_hooks.syncServers();
            co_await std::move(sync);
        } catch (...) {
            // The server's status says why it did not start.
        }
        if (!self)
            co_return ToolOutcome::failure(name + QStringLiteral(" server error: The MCP server was stopped."));
    }
    if (!m_state.tools.contains(spec.key) || !m_state.sessions.value(spec.key)) {
        const std::optional<QString> error = m_state.statuses.value(spec.key).error;
        co_return ToolOutcome::failure(QStringLiteral("The ") + name
                                       + QStringLiteral(" server could not be started on this PC: ")
                                       + error.value_or(QStringLiteral("unknown error")));
    }
    if (!hasTool(m_state.tools.value(spec.key), call.tool))
        co_return ToolOutcome::failure(QStringLiteral("Unknown ") + name + QStringLiteral(" tool ") + quoted(call.tool)
                                       + u'.');

    // Held for the call: a stop may take the session out of the map meanwhile.
    const std::shared_ptr<McpSession> session = m_state.sessions.value(spec.key);
    std::optional<McpCallResult> answer;
    std::optional<ToolOutcome> failure;
    try {
        auto pending = session->callTool(call.tool, call.arguments);
        answer = co_await std::move(pending);
    } catch (const McpException &e) {
        if (spec.isUnreachableError(e.message)) {
            if (self)
                handleUnreachable(spec, session, false);
            failure = ToolOutcome::failure(spec.unreachableHelp);
        } else if (e.timedOut) {
            failure = ToolOutcome::failure(name + QStringLiteral(" did not answer within 150 seconds. The operation "
                                                                 "may still be running in ")
                                           + name + u'.');
        } else {
            failure = ToolOutcome::failure(name + QStringLiteral(" server error: ") + e.message);
        }
    } catch (const std::exception &e) {
        failure = ToolOutcome::failure(name + QStringLiteral(" server error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        failure = ToolOutcome::failure(name + QStringLiteral(" server error: unknown error"));
    }
    if (failure)
        co_return *failure;
    if (spec.isUnreachableError(answer->text)) {
        if (self)
            handleUnreachable(spec, session, true);
        co_return ToolOutcome::failure(spec.unreachableHelp);
    }
    co_return ToolOutcome {!answer->isError, answer->text};
}

void DeviceCalls::handleUnreachable(const BridgeServerSpec &spec, const std::shared_ptr<McpSession> &session,
                                    bool markReachability)
{
    if (markReachability) {
        m_state.reachability[spec.key] = false;
        if (m_hooks.notify)
            m_hooks.notify();
    }
    if (m_hooks.restartForEnvironment)
        m_hooks.restartForEnvironment(spec, session);
}

} // namespace lumaroq
