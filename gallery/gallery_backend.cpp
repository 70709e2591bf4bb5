#include "gallery/gallery_backend.h"

#include "platform/secure_storage/in_memory_secure_storage.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_kit/session/vexarin_credential.h"

namespace lumaroq {

GalleryBackend::GalleryBackend(QObject *parent) : QObject(parent)
{
    m_assistant = devservice::installAssistantRoutes(m_service);
    m_service.start();
    m_service.issueAccessToken("gallery", std::chrono::hours(1), "gallery-token");
    m_services = std::make_unique<AppServices>(
        nullptr, [] { return std::optional<QString>(QStringLiteral("en")); }, nullptr,
        AppServices::Options {.site = QString::fromStdString(m_service.baseUrl()),
                              .storage = std::make_shared<InMemorySecureStorage>(),
                              .launchUrl = [](const QUrl &) { return true; }});
    auto credential = makeVexarinCredential({QStringLiteral("gallery-token"), QStringLiteral("gallery"),
                                             std::nullopt, std::nullopt});
    (void)m_services->session().signIn(credential);
    m_directory = std::make_unique<ConnectionDirectory>(m_services->api());
}

GalleryBackend::~GalleryBackend() = default;

DeviceService &GalleryBackend::device(const QString &workspace)
{
    m_device = std::make_unique<DeviceService>(m_services->api(), *m_services->store(),
                                               m_services->site() + QStringLiteral("/api"), m_services->transport());
    (void)m_device->addWorkspace(workspace);
    return *m_device;
}

} // namespace lumaroq
