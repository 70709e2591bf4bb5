#pragma once

#include "devservice/assistant_routes.h"
#include "devservice/assistant_script.h"
#include "devservice/dev_service.h"
#include "platform/secure_storage/in_memory_secure_storage.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_kit/session/vexarin_credential.h"

#include <QObject>

#include <memory>

namespace lumaroq {

// What a gallery page keeps alive: the stand-in, the program's services signed in to it, and the
// account's objects.
class GalleryBackend : public QObject {
public:
    // The desktop integration and the updater, when given, must outlive it.
    explicit GalleryBackend(QObject *parent, DesktopController *desktop = nullptr, AppUpdater *updater = nullptr)
        : QObject(parent)
    {
        m_assistant = devservice::installAssistantRoutes(m_service);
        devservice::installAssistantControlRoute(m_service, m_assistant);
        m_service.start();
        m_service.issueAccessToken("gallery", std::chrono::hours(1), "gallery-token");
        m_services = std::make_unique<AppServices>(
            desktop, [] { return std::optional<QString>(QStringLiteral("en")); }, updater,
            AppServices::Options {.site = QString::fromStdString(m_service.baseUrl()),
                                  .storage = std::make_shared<InMemorySecureStorage>(),
                                  .launchUrl = [](QUrl) -> QCoro::Task<bool> { co_return true; }});
        auto credential = makeVexarinCredential({QStringLiteral("gallery-token"), QStringLiteral("gallery"),
                                                 std::nullopt, std::nullopt});
        (void)m_services->session().signIn(credential);
        m_directory = std::make_unique<ConnectionDirectory>(m_services->api());
    }

    devservice::DevService &service() { return m_service; }
    devservice::AssistantStore &assistant() { return *m_assistant; }
    AppServices &services() { return *m_services; }
    ConnectionDirectory &directory() { return *m_directory; }

    DeviceService &device(const QString &workspace, DeviceService::Options options = {})
    {
        m_device = std::make_unique<DeviceService>(m_services->api(), *m_services->store(),
                                                   m_services->site() + QStringLiteral("/api"), m_services->transport(),
                                                   std::move(options));
        if (!workspace.isEmpty())
            (void)m_device->addWorkspace(workspace);
        return *m_device;
    }

private:
    devservice::DevService m_service;
    std::shared_ptr<devservice::AssistantStore> m_assistant;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<ConnectionDirectory> m_directory;
    std::unique_ptr<DeviceService> m_device;
};

} // namespace lumaroq
