#pragma once

#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"

#include <QObject>
#include <QString>

#include <memory>

namespace lumaroq {

class AppServices;
class ConnectionDirectory;
class DeviceService;

// What a gallery page keeps alive: the in-process stand-in, the program's services signed in to it,
// and the account's objects. Give it the page as its parent so that it goes with the page.
class GalleryBackend : public QObject {
public:
    explicit GalleryBackend(QObject *parent = nullptr);
    ~GalleryBackend() override;

    devservice::DevService &service() { return m_service; }
    // The stand-in's state; lock service().stateMutex() while changing it.
    devservice::AssistantStore &store() { return *m_assistant; }
    AppServices &services() { return *m_services; }
    ConnectionDirectory &directory() { return *m_directory; }
    // A device service with the workspace folder added.
    DeviceService &device(const QString &workspace);

private:
    devservice::DevService m_service;
    std::shared_ptr<devservice::AssistantStore> m_assistant;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<ConnectionDirectory> m_directory;
    std::unique_ptr<DeviceService> m_device;
};

} // namespace lumaroq
