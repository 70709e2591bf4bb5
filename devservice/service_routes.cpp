#include "devservice/service_routes.h"

#include "devservice/assistant_script.h"
#include "devservice/device_routes.h"

namespace devservice {

ServiceRoutes installServiceRoutes(DevService &service, AccountConfig config)
{
    ServiceRoutes routes;
    routes.accounts = installAccountRoutes(service, std::move(config));
    installAccountControlRoute(service, routes.accounts);
    routes.assistant = installAssistantRoutes(service);
    installDeviceControlRoute(service, routes.assistant);
    installAssistantControlRoute(service, routes.assistant);
    routes.updates = installUpdateRoutes(service);
    installUpdateControlRoutes(service, routes.updates);
    return routes;
}

} // namespace devservice
