#include "vexarin_ai/bridge/device_service.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/bridge/device_calls.h"
#include "vexarin_ai/bridge/device_credentials.h"
#include "vexarin_ai/bridge/local_files/local_files_server.h"
#include "vexarin_ai/bridge/mcp/server_registry.h"
#include "vexarin_ai/bridge/mcp/stdio_mcp_client.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

#include <QHostInfo>
#include <QLoggingCategory>

#include <qcoro/qcorotimer.h>

#include <stdexcept>
#include <vector>

Q_LOGGING_CATEGORY(lcDeviceService, "lumaroq.bridge.device")

namespace lumaroq {

using namespace std::chrono_literals;

namespace {

// A pairing answer or stored record that does not hold what it must.
class DeviceFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString readHostName()
{
    const QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QStringLiteral("Windows PC") : name;
}

// The stored JSON text, or none when it is not JSON at all.
std::optional<Json> decoded(const QString &text)
{
    Json j = Json::parse(text.toStdString(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

// The text forms of a stored list's elements, in order and each once; anything but a list is empty.
QStringList keyList(const Json &settings, const char *name)
{
    QStringList out;
    const Json &list = json::member(settings, name);
    if (!list.is_array())
        return out;
    for (const Json &element : list) {
        const QString key = json::textForm(element);
        if (!out.contains(key))
            out.append(key);
    }
    return out;
}

// Stored lists keep the order in which entries were added; a set has none, so the stored order of
// the previous save is kept and new keys go last.
Json orderedKeys(const QSet<QString> &keys, QStringList &order)
{
    QStringList kept;
    for (const QString &key : std::as_const(order)) {
        if (keys.contains(key))
            kept.append(key);
    }
    for (const QString &key : keys) {
        if (!kept.contains(key))
            kept.append(key);
    }
    order = kept;
    Json list = Json::array();
    for (const QString &key : std::as_const(kept))
        list.push_back(json::str(key));
    return list;
}

} // namespace

void DeviceService::detach(QCoro::Task<> task)
{
    // A dropped task runs on to its end; its failure has nowhere to go.
    Q_UNUSED(task);
}

DeviceService::DeviceService(AssistantApi &api, VexarinKeyValueStore &store, const QString &apiBase,
                             VexarinTransport transport, Options options, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_store(store)
    , m_options(std::move(options))
    , m_credentials(std::make_unique<DeviceCredentials>())
    , m_syncTail(VexarinSharedFuture<void>::pending())
{
    m_syncTail.complete();
    if (m_options.hostName.isEmpty())
        m_options.hostName = readHostName();
    if (!m_options.sessionFactory) {
        m_options.sessionFactory = [](const BridgeServerSpec &spec) -> std::shared_ptr<McpSession> {
            return ServerRegistry::defaultSession(spec);
        };
    }
    if (!m_options.probe)
        m_options.probe = &DeviceService::tcpReachable;
    if (!m_options.clock)
        m_options.clock = [] { return QDateTime::currentDateTimeUtc(); };

    m_channel = std::make_unique<DeviceChannel>(apiBase, *m_credentials, std::move(transport));
    m_files = new LocalFilesServer(m_options.runnerSettings, this);
    DeviceCalls::Hooks hooks;
    hooks.syncServers = [this] { return syncServersForCall(); };
    hooks.notify = [this] { notify(); };
    hooks.restartForEnvironment = [this](const BridgeServerSpec &spec, std::shared_ptr<McpSession> session) {
        restartForEnvironment(spec, std::move(session));
    };
    m_calls = new DeviceCalls(m_link, *m_files, std::move(hooks), this);

    m_credentials->setRejectionCallback([this] { detach(onTokenRejected()); });

    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { detach(poll()); });
    connect(&m_heartbeatTimer, &QTimer::timeout, this, [this] { detach(heartbeat()); });
}

DeviceService::~DeviceService()
{
    m_credentials->setRejectionCallback({});
    // Whatever still runs ends with the service.
    for (const auto &session : std::as_const(m_link.sessions))
        detach(session->stop());
}

std::unique_ptr<DeviceService> DeviceService::forApp(std::optional<QString> accountId, AssistantApi &api,
                                                     VexarinTransport transport, VexarinKeyValueStore &store)
{
    Options options;
    options.accountKey = std::move(accountId);
    const QString apiBase = api.client().baseUrl().toString();
    return std::make_unique<DeviceService>(api, store, apiBase, std::move(transport), std::move(options));
}

QString DeviceService::storeKey(const char *suffix) const
{
    const QString account = m_options.accountKey.value_or(QStringLiteral("-"));
    return QStringLiteral("vexarin_ai.bridge.") + account + QLatin1String(suffix);
}

std::optional<bool> DeviceService::reachable(const QString &key) const
{
    const auto it = m_link.reachability.constFind(key);
    if (it == m_link.reachability.constEnd())
        return std::nullopt;
    return *it;
}

void DeviceService::notify()
{
    if (!m_disposed)
        emit changed();
}

bool DeviceService::shouldRun() const
{
    return !m_disposed && m_device && (!m_link.enabled.isEmpty() || localFilesActive());
}

QCoro::Task<> DeviceService::restore()
{
    const QPointer<DeviceService> self(this);
    try {
        auto readDevice = m_store.read(storeKey(".device"));
        const std::optional<QString> deviceText = co_await std::move(readDevice);
        // A disposed service may outlive the store it reads; it reads nothing more.
        if (!self || m_disposed)
            co_return;
        auto readToken = m_store.read(storeKey(".token"));
        const std::optional<QString> token = co_await std::move(readToken);
        if (!self || m_disposed)
            co_return;
        if (deviceText && token && !token->isEmpty()) {
            const std::optional<Json> record = decoded(*deviceText);
            if (!record)
                throw DeviceFormatError("The stored device record is not JSON.");
            if (record->is_object()) {
                m_device = BridgeDevice::fromJson(*record);
                m_credentials->setToken(*token);
            }
        }
        auto readSettings = m_store.read(storeKey(".settings"));
        const std::optional<QString> settingsText = co_await std::move(readSettings);
        if (!self || m_disposed)
            co_return;
        if (settingsText) {
            const std::optional<Json> settings = decoded(*settingsText);
            if (!settings)
                throw DeviceFormatError("The stored bridge settings are not JSON.");
            if (settings->is_object()) {
                m_enabledOrder = keyList(*settings, "enabled");
                m_dangerousOrder = keyList(*settings, "allow_dangerous");
                m_link.enabled = QSet<QString>(m_enabledOrder.begin(), m_enabledOrder.end());
                m_link.allowDangerous = QSet<QString>(m_dangerousOrder.begin(), m_dangerousOrder.end());
                const Json &files = json::member(*settings, "files");
                m_link.localFilesEnabled = files.is_boolean() && files.get<bool>();
                m_link.workspaces.clear();
                const Json &folders = json::member(*settings, "workspaces");
                if (folders.is_array()) {
                    for (const Json &folder : folders) {
                        if (folder.is_string() && !folder.get_ref<const std::string &>().empty())
                            m_link.workspaces.append(json::qs(folder.get<std::string>()));
                    }
                }
            }
        }
    } catch (...) {
        if (!self || m_disposed)
            co_return;
        m_lastError = std::current_exception();
    }
    m_restored = true;
    notify();
    auto apply = applyRunRule();
    co_await std::move(apply);
}

QCoro::Task<> DeviceService::applyRunRule()
{
    const QPointer<DeviceService> self(this);
    if (shouldRun()) {
        if (!m_running) {
            m_running = true;
            // A stop refuses commands, so that none starts after it, until the link runs again.
            m_files->start();
            notify();
            m_heartbeatTimer.start(m_options.heartbeatInterval);
            detach(heartbeat());
            schedulePoll(0ms);
        }
        try {
            auto sync = syncServers();
            co_await std::move(sync);
        } catch (...) {
            // The failure is in lastError.
        }
    } else if (m_running) {
        if (m_device && m_credentials->credential()) {
            try {
                auto sync = syncServers();
                co_await std::move(sync);
            } catch (...) {
            }
            if (!self)
                co_return;
        }
        auto stopping = stop();
        co_await std::move(stopping);
    }
}

QCoro::Task<> DeviceService::stop()
{
    const QPointer<DeviceService> self(this);
    m_running = false;
    ++m_linkRun;
    m_pollTimer.stop();
    m_heartbeatTimer.stop();
    m_files->stop();
    std::vector<std::shared_ptr<McpSession>> sessions;
    for (const auto &session : std::as_const(m_link.sessions))
        sessions.push_back(session);
    m_link.sessions.clear();
    m_link.tools.clear();
    m_link.statuses.clear();

    std::vector<QCoro::Task<>> stops;
    for (const auto &session : sessions)
        stops.push_back(session->stop());
    for (auto &stopping : stops) {
        try {
            co_await std::move(stopping);
        } catch (...) {
            // One failing stop never keeps the others from running.
        }
    }
    // Commands end with everything they started; wait a bounded time so that nothing outlives a quit.
    for (int waited = 0; self && !m_files->runner().settled() && waited < 5000; waited += 20)
        co_await QCoro::sleepFor(20ms);
    if (self)
        notify();
}

void DeviceService::dispose()
{
    if (m_disposed)
        return;
    detach(stop());
    m_disposed = true;
    m_credentials->setRejectionCallback({});
}

QCoro::Task<> DeviceService::saveSettings()
{
    Json settings = Json::object();
    settings["enabled"] = orderedKeys(m_link.enabled, m_enabledOrder);
    settings["allow_dangerous"] = orderedKeys(m_link.allowDangerous, m_dangerousOrder);
    settings["files"] = m_link.localFilesEnabled;
    Json folders = Json::array();
    for (const QString &folder : std::as_const(m_link.workspaces))
        folders.push_back(json::str(folder));
    settings["workspaces"] = std::move(folders);
    try {
        auto writing = m_store.write(storeKey(".settings"), json::qs(settings.dump()));
        co_await std::move(writing);
    } catch (...) {
        // The settings in memory stay as set.
    }
}

QCoro::Task<> DeviceService::settingsChanged(bool applyRule)
{
    notify();
    const QPointer<DeviceService> self(this);
    auto saving = saveSettings();
    co_await std::move(saving);
    if (!self)
        co_return;
    if (applyRule) {
        auto apply = applyRunRule();
        co_await std::move(apply);
    } else if (m_running) {
        try {
            auto sync = syncServers();
            co_await std::move(sync);
        } catch (...) {
            // The failure is in lastError.
        }
    }
}

QCoro::Task<> DeviceService::pair()
{
    if (m_busy || m_device)
        co_return;
    const QPointer<DeviceService> self(this);
    m_busy = true;
    m_planRequired = false;
    m_lastError = nullptr;
    notify();
    try {
        auto registering = m_api.registerDevice(m_options.hostName);
        Json answer = co_await std::move(registering);
        if (!self)
            co_return;
        if (!answer.is_object())
            answer = Json::object();
        const Json &token = json::member(answer, "token");
        const Json &record = json::member(answer, "device");
        if (!token.is_string() || token.get_ref<const std::string &>().empty() || !record.is_object())
            throw DeviceFormatError("POST /devices: no device or token");
        const BridgeDevice device = BridgeDevice::fromJson(record);
        const QString tokenText = json::qs(token.get<std::string>());
        auto writeDevice = m_store.write(storeKey(".device"), json::qs(device.toJson().dump()));
        co_await std::move(writeDevice);
        if (!self)
            co_return;
        auto writeToken = m_store.write(storeKey(".token"), tokenText);
        co_await std::move(writeToken);
        if (!self)
            co_return;
        m_credentials->setToken(tokenText);
        m_device = device;
        m_online.reset();
    } catch (const VexarinApiException &e) {
        if (!self)
            co_return;
        if (e.code == QStringLiteral("plan_required"))
            m_planRequired = true;
        else
            m_lastError = std::current_exception();
    } catch (...) {
        if (!self)
            co_return;
        m_lastError = std::current_exception();
    }
    m_busy = false;
    notify();
    auto apply = applyRunRule();
    co_await std::move(apply);
}

QCoro::Task<> DeviceService::unpair()
{
    if (m_busy || !m_device)
        co_return;
    const QPointer<DeviceService> self(this);
    m_busy = true;
    m_lastError = nullptr;
    notify();
    try {
        auto deleting = m_api.deleteDevice(m_device->id);
        co_await std::move(deleting);
    } catch (const VexarinApiException &e) {
        if (!self)
            co_return;
        if (e.statusCode != 404 && e.statusCode != 401) {
            m_lastError = std::current_exception();
            m_busy = false;
            notify();
            co_return;
        }
    } catch (...) {
        if (!self)
            co_return;
        m_lastError = std::current_exception();
        m_busy = false;
        notify();
        co_return;
    }
    if (!self)
        co_return;
    auto stopping = stop();
    co_await std::move(stopping);
    if (!self)
        co_return;
    auto clearing = clearPairing();
    co_await std::move(clearing);
    if (!self)
        co_return;
    m_online.reset();
    m_busy = false;
    notify();
}

QCoro::Task<> DeviceService::clearPairing()
{
    m_device.reset();
    m_credentials->setToken(std::nullopt);
    for (const char *suffix : {".device", ".token"}) {
        try {
            auto deleting = m_store.del(storeKey(suffix));
            co_await std::move(deleting);
        } catch (...) {
            // A pairing the store could not forget counts for nothing without its partner.
        }
    }
}

QCoro::Task<> DeviceService::onTokenRejected()
{
    const QPointer<DeviceService> self(this);
    qCInfo(lcDeviceService) << "the service rejected the device token; the pairing ends";
    auto stopping = stop();
    co_await std::move(stopping);
    if (!self)
        co_return;
    auto clearing = clearPairing();
    co_await std::move(clearing);
    if (!self)
        co_return;
    m_online.reset();
    notify();
}

QCoro::Task<> DeviceService::setServerEnabled(QString key, bool on)
{
    if (!ServerRegistry::byKey(key))
        co_return;
    if (on)
        m_link.enabled.insert(key);
    else
        m_link.enabled.remove(key);
    auto changed = settingsChanged(true);
    co_await std::move(changed);
}

QCoro::Task<> DeviceService::setDangerousAllowed(QString key, bool on)
{
    if (!ServerRegistry::byKey(key))
        co_return;
    if (on)
        m_link.allowDangerous.insert(key);
    else
        m_link.allowDangerous.remove(key);
    // Only the tool list sent to the service changes.
    auto changed = settingsChanged(false);
    co_await std::move(changed);
}

QCoro::Task<> DeviceService::setLocalFilesEnabled(bool on)
{
    if (m_link.localFilesEnabled == on)
        co_return;
    m_link.localFilesEnabled = on;
    auto changed = settingsChanged(true);
    co_await std::move(changed);
}

QCoro::Task<> DeviceService::addWorkspace(QString path)
{
    const QString folder = path.trimmed();
    if (folder.isEmpty())
        co_return;
    for (const QString &existing : std::as_const(m_link.workspaces)) {
        if (existing.toLower() == folder.toLower())
            co_return;
    }
    QStringList folders = m_link.workspaces;
    folders.append(folder);
    m_link.workspaces = folders;
    auto changed = settingsChanged(true);
    co_await std::move(changed);
}

QCoro::Task<> DeviceService::removeWorkspace(QString path)
{
    QStringList folders = m_link.workspaces;
    folders.removeAll(path);
    if (folders.size() == m_link.workspaces.size())
        co_return;
    m_link.workspaces = folders;
    auto changed = settingsChanged(true);
    co_await std::move(changed);
}

} // namespace lumaroq
