// The device link's work: polling for calls, running and answering them, the heartbeat, the
// application servers' sessions and the server list sent to the service.

#include "vexarin_ai/bridge/device_service.h"

#include "vexarin_ai/bridge/device_calls.h"
#include "vexarin_ai/bridge/device_credentials.h"
#include "vexarin_ai/bridge/local_files/local_files_server.h"
#include "vexarin_ai/bridge/mcp/mcp_exception.h"
#include "vexarin_ai/bridge/mcp/server_registry.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

#include <QTcpSocket>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorotimer.h>

#include <vector>

namespace lumaroq {

using namespace std::chrono_literals;

namespace {

// Whether a failed result post is worth another attempt: network failures, server errors, 408
// and 429, and anything that is not a service failure at all.
bool worthRetrying(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VexarinApiException &e) {
        if (e.isNetwork())
            return true;
        const int status = e.statusCode.value_or(0);
        return status >= 500 || status == 408 || status == 429;
    } catch (...) {
        return true;
    }
}

} // namespace

QCoro::Task<bool> DeviceService::tcpReachable(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("localhost"), quint16(port));
    const bool connected = co_await qCoro(socket).waitForConnected(1000ms);
    socket.abort();
    co_return connected;
}

QCoro::Task<ToolOutcome> DeviceService::execute(DeviceCall call)
{
    auto running = m_calls->execute(std::move(call));
    co_return co_await std::move(running);
}

void DeviceService::schedulePoll(std::chrono::milliseconds delay)
{
    m_pollTimer.stop();
    if (m_running)
        m_pollTimer.start(delay);
}

QCoro::Task<> DeviceService::poll()
{
    if (!m_running || m_polling || !m_device)
        co_return;
    const QPointer<DeviceService> self(this);
    const quint64 run = m_linkRun;
    m_polling = true;
    std::optional<QList<DeviceCall>> calls;
    try {
        auto fetching = m_channel->calls(m_device->id);
        calls = co_await std::move(fetching);
    } catch (...) {
        // online says so below.
    }
    if (!self)
        co_return;
    m_polling = false;
    if (run != m_linkRun) {
        // The link stopped while the answer was on its way (at a quit, the program is about to end):
        // nothing it lists is claimed or run. A link started again since has had its first poll
        // refused while this one was under way, so it polls now.
        schedulePoll(0ms);
        co_return;
    }
    m_online = calls.has_value();
    if (calls) {
        const QDateTime now = m_options.clock();
        for (const DeviceCall &call : std::as_const(*calls)) {
            if (call.id.isEmpty() || m_inFlightCalls.contains(call.id))
                continue;
            if (call.expiresAt && *call.expiresAt < now)
                continue;
            m_inFlightCalls.insert(call.id);
            detach(handle(call));
        }
    }
    notify();
    schedulePoll(m_options.pollInterval);
}

QCoro::Task<> DeviceService::handle(DeviceCall call)
{
    const QPointer<DeviceService> self(this);
    const QString id = call.id;
    const quint64 run = m_linkRun;
    try {
        auto claiming = m_channel->claim(id);
        const bool claimed = co_await std::move(claiming);
        if (!self)
            co_return;
        // A call claimed only after the link stopped is not run, and nothing is posted for it: the
        // service times it out. One that was running when the stop came is ended by the stop and
        // posts its outcome.
        if (claimed && run == m_linkRun) {
            const QString nonce = call.nonce;
            auto running = execute(std::move(call));
            const ToolOutcome outcome = co_await std::move(running);
            if (!self)
                co_return;
            const QString content = DeviceCalls::limitAnswer(outcome.text);
            for (int attempt = 0; attempt < 3; ++attempt) {
                std::exception_ptr failure;
                try {
                    auto posting = m_channel->result(id, nonce, outcome.ok, content);
                    co_await std::move(posting);
                    break;
                } catch (...) {
                    failure = std::current_exception();
                }
                if (!self)
                    co_return;
                if (!worthRetrying(failure))
                    break;
                co_await QCoro::sleepFor(m_options.resultRetryWaits[size_t(attempt)]);
                if (!self)
                    co_return;
            }
        }
    } catch (...) {
        // A claim that failed: another poll may list the call again.
    }
    if (self)
        m_inFlightCalls.remove(id);
}

QCoro::Task<> DeviceService::heartbeat()
{
    if (!m_device || !m_running)
        co_return;
    const QPointer<DeviceService> self(this);
    try {
        auto beating = m_channel->heartbeat(m_device->id);
        co_await std::move(beating);
        if (!self)
            co_return;
        m_online = true;
    } catch (...) {
        if (!self)
            co_return;
        m_online = false;
    }
    auto probing = checkReachability();
    co_await std::move(probing);
}

QCoro::Task<> DeviceService::checkReachability()
{
    const QPointer<DeviceService> self(this);
    for (const BridgeServerSpec &spec : ServerRegistry::all()) {
        if (!m_link.enabled.contains(spec.key))
            continue;
        auto probing = m_options.probe(spec.port);
        const bool reachable = co_await std::move(probing);
        if (!self)
            co_return;
        m_link.reachability[spec.key] = reachable;
    }
    notify();
}

QCoro::Task<> DeviceService::syncServers()
{
    const VexarinSharedFuture<void> previous = m_syncTail;
    const VexarinSharedFuture<void> mine = VexarinSharedFuture<void>::pending();
    m_syncTail = mine;
    // The tail only ever completes, so one failed run never stops the later ones.
    co_await previous;
    const QPointer<DeviceService> self(this);
    std::exception_ptr failure;
    if (self) {
        try {
            auto syncing = doSync();
            co_await std::move(syncing);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    mine.complete();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> DeviceService::syncServersForCall()
{
    // A call that comes after a stop neither sends the server list again nor starts a server that
    // the stop has ended.
    if (!m_running)
        co_return;
    auto sync = syncServers();
    co_await std::move(sync);
}

QCoro::Task<> DeviceService::doSync()
{
    const QPointer<DeviceService> self(this);
    for (const QString &key : m_link.sessions.keys()) {
        if (m_link.enabled.contains(key) && !m_disposed)
            continue;
        const std::shared_ptr<McpSession> session = m_link.sessions.take(key);
        m_link.tools.remove(key);
        m_link.statuses.remove(key);
        try {
            auto stopping = session->stop();
            co_await std::move(stopping);
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    if (m_disposed || !m_device)
        co_return;
    for (const BridgeServerSpec &spec : ServerRegistry::all()) {
        // Once a stop has begun no server is started: it would outlive the bridge.
        if (!m_running || m_disposed)
            break;
        if (!m_link.enabled.contains(spec.key) || m_link.tools.contains(spec.key))
            continue;
        auto starting = startServer(spec);
        co_await std::move(starting);
        if (!self)
            co_return;
    }
    notify();
    if (!m_device)
        co_return;
    try {
        const QList<DeviceServerEntry> servers = serverPayload();
        auto sending = m_channel->putServers(m_device->id, servers);
        co_await std::move(sending);
        if (!self)
            co_return;
        m_online = true;
    } catch (...) {
        if (!self)
            co_return;
        m_online = false;
        m_lastError = std::current_exception();
    }
    notify();
}

QCoro::Task<> DeviceService::startServer(BridgeServerSpec spec)
{
    const QPointer<DeviceService> self(this);
    std::shared_ptr<McpSession> session = m_link.sessions.value(spec.key);
    if (!session) {
        session = m_options.sessionFactory(spec);
        m_link.sessions.insert(spec.key, session);
    }
    m_link.statuses[spec.key] = BridgeServerStatus {BridgeServerState::starting, 0, std::nullopt};
    notify();
    std::optional<QList<McpTool>> tools;
    QString error;
    try {
        auto starting = session->start();
        co_await std::move(starting);
        // A stop can come while the start's answer is on its way in; asking the stopped session for
        // its tools would start its server again, after the stop and outliving it.
        if (self && m_link.sessions.value(spec.key) == session) {
            auto listing = session->listTools();
            tools = co_await std::move(listing);
        }
    } catch (const McpException &e) {
        error = e.message;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    // A stop or a restart took the session out meanwhile: what it found no longer counts.
    if (!self || m_link.sessions.value(spec.key) != session)
        co_return;
    if (tools) {
        const int count = int(tools->size());
        m_link.tools.insert(spec.key, *tools);
        m_link.statuses[spec.key] = BridgeServerStatus {BridgeServerState::running, count, std::nullopt};
    } else {
        m_link.tools.remove(spec.key);
        m_link.statuses[spec.key] = BridgeServerStatus {BridgeServerState::failed, 0, error};
    }
    notify();
}

QList<DeviceServerEntry> DeviceService::serverPayload() const
{
    QList<DeviceServerEntry> servers;
    for (const BridgeServerSpec &spec : ServerRegistry::all()) {
        if (!m_link.enabled.contains(spec.key) || !m_link.tools.contains(spec.key))
            continue;
        DeviceServerEntry entry {spec.key, spec.name, {}};
        for (const McpTool &tool : m_link.tools.value(spec.key)) {
            if (spec.isDangerous(tool.name) && !m_link.allowDangerous.contains(spec.key))
                continue;
            entry.tools.append({tool, spec.safeTools.contains(tool.name) ? ToolRisk::read : ToolRisk::write});
        }
        servers.append(entry);
    }
    if (localFilesActive()) {
        DeviceServerEntry files {QString::fromLatin1(LocalFilesServer::key), LocalFilesServer::name(), {}};
        for (const McpTool &tool : LocalFilesServer::tools())
            files.tools.append({tool, LocalFilesServer::riskOf(tool.name)});
        servers.append(files);
    }
    return servers;
}

void DeviceService::restartForEnvironment(const BridgeServerSpec &spec, std::shared_ptr<McpSession> session)
{
    if (!spec.tokenEnvironment || m_link.sessions.value(spec.key) != session)
        return;
    m_link.sessions.remove(spec.key);
    m_link.tools.remove(spec.key);
    const QPointer<DeviceService> self(this);
    auto restart = [](QPointer<DeviceService> service, std::shared_ptr<McpSession> old) -> QCoro::Task<> {
        try {
            auto stopping = old->stop();
            co_await std::move(stopping);
        } catch (...) {
        }
        if (!service || !service->m_running)
            co_return;
        try {
            auto sync = service->syncServers();
            co_await std::move(sync);
        } catch (...) {
        }
    };
    detach(restart(self, std::move(session)));
}

} // namespace lumaroq
