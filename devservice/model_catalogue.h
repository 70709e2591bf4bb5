#pragma once

#include <nlohmann/json.hpp>

namespace devservice {

struct AssistantStore;

// The model catalogue as the account may use it: with the EU-only setting on, only the models
// marked "_eu" (processed in the EU). Members beginning with "_" are the stand-in's own and are not
// sent. Call under the service's state lock.
nlohmann::ordered_json catalogueFor(const AssistantStore &store);

} // namespace devservice
