#pragma once

#include "vexarin_ai/bridge/bridge_device.h"
#include "vexarin_ai/bridge/bridge_server_status.h"
#include "vexarin_ai/bridge/mcp/bridge_servers.h"
#include "vexarin_ai/bridge/local_files/command_runner.h"
#include "vexarin_ai/bridge/device_call.h"
#include "vexarin_ai/bridge/device_channel.h"
#include "vexarin_ai/bridge/device_link_state.h"
#include "vexarin_ai/bridge/mcp/mcp_session.h"
#include "vexarin_ai/bridge/mcp/mcp_tool.h"

#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/api/vexarin_transport.h"
#include "vexarin_kit/session/vexarin_key_value_store.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lumaroq {

class AssistantApi;
class DeviceCalls;
class DeviceCredentials;
class LocalFilesServer;

// How a device service is made; tests shorten the intervals and replace the sessions and probes.
struct DeviceServiceOptions {
    using SessionFactory = std::function<std::shared_ptr<McpSession>(const BridgeServerSpec &)>;
    using Probe = std::function<QCoro::Task<bool>(int port)>;
    using Clock = std::function<QDateTime()>;

    // The signed-in account's id; none stores under "-".
    std::optional<QString> accountKey;
    // Empty: the computer's host name.
    QString hostName;
    // Default: the package runner's stdio session of the server.
    SessionFactory sessionFactory;
    // Default: tcpReachable.
    Probe probe;
    // Default: the current time.
    Clock clock;
    // Settings of the local files server's command runner.
    CommandRunner::Settings runnerSettings;
    std::chrono::milliseconds pollInterval {2000};
    std::chrono::milliseconds heartbeatInterval {60000};
    // Waits after the first, second and third failed result post.
    std::array<std::chrono::milliseconds, 3> resultRetryWaits {std::chrono::milliseconds(1000),
                                                               std::chrono::milliseconds(2000),
                                                               std::chrono::milliseconds(4000)};
};

// The desktop bridge's state for the signed-in account: whether this PC is paired and as which
// device, the user's bridge settings, and the device link itself (polling for tool calls, running
// them, posting results, heartbeat, application server sessions and the server list). Lives on the
// UI thread; one per signed-in session.
class DeviceService : public QObject {
    Q_OBJECT
public:
    using SessionFactory = DeviceServiceOptions::SessionFactory;
    using Probe = DeviceServiceOptions::Probe;
    using Clock = DeviceServiceOptions::Clock;

    using Options = DeviceServiceOptions;

    // The device link's channel goes to `apiBase` with the device token over `transport`; pairing
    // and unpairing go through `api` with the user's session. Nothing is read or started yet.
    DeviceService(AssistantApi &api, VexarinKeyValueStore &store, const QString &apiBase,
                  VexarinTransport transport, Options options = {}, QObject *parent = nullptr);
    ~DeviceService() override;

    // The service of the signed-in account, with the API base and transport of the main client.
    static std::unique_ptr<DeviceService> forApp(std::optional<QString> accountId, AssistantApi &api,
                                                 VexarinTransport transport, VexarinKeyValueStore &store);

    // Reads the stored pairing and settings, then starts the link when the run rule holds.
    QCoro::Task<> restore();
    QCoro::Task<> pair();
    QCoro::Task<> unpair();

    QCoro::Task<> setServerEnabled(QString key, bool on);
    QCoro::Task<> setDangerousAllowed(QString key, bool on);
    QCoro::Task<> setLocalFilesEnabled(bool on);
    QCoro::Task<> addWorkspace(QString path);
    QCoro::Task<> removeWorkspace(QString path);

    // Stops the link: timers, commands of the local files server and every server session.
    QCoro::Task<> stop();
    // Starts a stop without waiting; afterwards nothing notifies and the link never runs again.
    void dispose();

    // Probes every enabled application server's port, one after another.
    QCoro::Task<> checkReachability();
    // Runs one call; every failure is an outcome, nothing is thrown.
    QCoro::Task<ToolOutcome> execute(DeviceCall call);

    // Opens a TCP connection to localhost at the port, within a second.
    static QCoro::Task<bool> tcpReachable(int port);

    QStringList workspaces() const { return m_link.workspaces; }
    bool localFilesEnabled() const { return m_link.localFilesEnabled; }
    bool localFilesActive() const { return m_link.localFilesEnabled && !m_link.workspaces.isEmpty(); }
    bool isEnabled(const QString &key) const { return m_link.enabled.contains(key); }
    bool dangerousAllowed(const QString &key) const { return m_link.allowDangerous.contains(key); }
    BridgeServerStatus statusOf(const QString &key) const { return m_link.statuses.value(key); }
    std::optional<bool> reachable(const QString &key) const;

    bool restored() const { return m_restored; }
    const std::optional<BridgeDevice> &device() const { return m_device; }
    bool busy() const { return m_busy; }
    bool planRequired() const { return m_planRequired; }
    std::exception_ptr lastError() const { return m_lastError; }
    std::optional<bool> online() const { return m_online; }
    bool running() const { return m_running; }
    bool disposed() const { return m_disposed; }
    // The link's work in hand: a poll under way, the next poll armed, the calls taken by a poll
    // whose handling has not ended.
    bool polling() const { return m_polling; }
    bool pollArmed() const { return m_pollTimer.isActive(); }
    QSet<QString> inFlightCalls() const { return m_inFlightCalls; }

    // The store keys of this account's pairing and settings.
    QString storeKey(const char *suffix) const;
    LocalFilesServer &localFiles() { return *m_files; }

signals:
    void changed();

private:
    // Starts work the caller does not wait for.
    static void detach(QCoro::Task<> task);
    void notify();
    bool shouldRun() const;
    QCoro::Task<> applyRunRule();
    QCoro::Task<> saveSettings();
    // Notifies and saves; then applies the run rule, or else, while running, sends the server list.
    QCoro::Task<> settingsChanged(bool applyRule);
    QCoro::Task<> clearPairing();
    QCoro::Task<> onTokenRejected();

    // The link's own steps.
    void schedulePoll(std::chrono::milliseconds delay);
    QCoro::Task<> poll();
    QCoro::Task<> handle(DeviceCall call);
    QCoro::Task<> heartbeat();
    QCoro::Task<> syncServers();
    // What a call does when its server has no tool list: only a running link starts servers.
    QCoro::Task<> syncServersForCall();
    QCoro::Task<> doSync();
    QCoro::Task<> startServer(BridgeServerSpec spec);
    QList<DeviceServerEntry> serverPayload() const;
    void restartForEnvironment(const BridgeServerSpec &spec, std::shared_ptr<McpSession> session);

    AssistantApi &m_api;
    VexarinKeyValueStore &m_store;
    Options m_options;
    std::unique_ptr<DeviceCredentials> m_credentials;
    std::unique_ptr<DeviceChannel> m_channel;
    LocalFilesServer *m_files = nullptr;
    DeviceCalls *m_calls = nullptr;

    DeviceLinkState m_link;
    // The order in which keys were switched on, kept for the stored settings.
    QStringList m_enabledOrder;
    QStringList m_dangerousOrder;
    bool m_restored = false;
    std::optional<BridgeDevice> m_device;
    bool m_busy = false;
    bool m_planRequired = false;
    std::exception_ptr m_lastError;
    std::optional<bool> m_online;
    bool m_running = false;
    // Counts the stops: a poll or a claim whose answer comes after a stop belongs to a run of the
    // link that has ended.
    quint64 m_linkRun = 0;
    bool m_disposed = false;
    QSet<QString> m_inFlightCalls;
    QTimer m_pollTimer;
    QTimer m_heartbeatTimer;
    bool m_polling = false;
    VexarinSharedFuture<void> m_syncTail;
};

} // namespace lumaroq
