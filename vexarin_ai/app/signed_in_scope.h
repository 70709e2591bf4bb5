#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace lumaroq {

class AppServices;
class ConnectionDirectory;
class DeviceService;
class MeController;
class ModelsController;
class ProjectsController;

struct SignedInScopeOptions {
    // Makes the bridge's device service for the account. None: DeviceService::forApp.
    std::function<std::unique_ptr<DeviceService>(std::optional<QString> accountId, AppServices &services)> deviceService;
};

// The objects that belong to one signed-in account and one session generation. The device service
// is made (and its restore started) at once; the account summary when it is first asked for, with
// its refresh started then; the model catalogue when it is first asked for; the projects list when
// it is first asked for, with its refresh started then. Destroying the scope
// disposes every object, so nothing it made notifies a view of the next account.
class SignedInScope : public QObject {
    Q_OBJECT
public:
    using Options = SignedInScopeOptions;

    SignedInScope(AppServices &services, Options options = {}, QObject *parent = nullptr);
    ~SignedInScope() override;

    AppServices &services() const { return m_services; }
    int generation() const { return m_generation; }

    MeController &me();
    bool hasMe() const { return m_me != nullptr; }
    DeviceService *deviceService() const { return m_device; }
    // The account's model catalogue, made when first asked for; it loads on its first ensureLoaded().
    ModelsController &models();
    bool hasModels() const { return m_models != nullptr; }
    // The account's connection names, made when first asked for; it loads on its first use.
    ConnectionDirectory &connectionDirectory();
    // The account's projects, made when first asked for, with its refresh started then.
    ProjectsController &projects();
    bool hasProjects() const { return m_projects != nullptr; }

private:
    AppServices &m_services;
    int m_generation;
    MeController *m_me = nullptr;
    ModelsController *m_models = nullptr;
    DeviceService *m_device = nullptr;
    ConnectionDirectory *m_connections = nullptr;
    ProjectsController *m_projects = nullptr;
};

} // namespace lumaroq
