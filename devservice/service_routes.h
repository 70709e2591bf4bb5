#pragma once

#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"
#include "devservice/update_routes.h"

#include <memory>

namespace devservice {

// The whole stand-in as the run command serves it: the account, assistant, device and update
// routes with their control routes.
struct ServiceRoutes {
    std::shared_ptr<AccountControl> accounts;
    std::shared_ptr<AssistantStore> assistant;
    std::shared_ptr<UpdateStore> updates;
};

// Call before start.
ServiceRoutes installServiceRoutes(DevService &service, AccountConfig config = {});

} // namespace devservice
