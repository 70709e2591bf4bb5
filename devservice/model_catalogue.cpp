#include "devservice/model_catalogue.h"

#include "devservice/assistant_routes.h"

namespace devservice {

nlohmann::ordered_json catalogueFor(const AssistantStore &store)
{
    using Json = nlohmann::ordered_json;
    const bool euOnly = store.settings.value("eu_only", false);
    Json out = store.models;
    Json items = Json::array();
    for (const Json &model : store.models.value("items", Json::array())) {
        if (euOnly && !model.value("_eu", false))
            continue;
        Json sent = Json::object();
        for (const auto &[key, value] : model.items()) {
            if (!key.starts_with('_'))
                sent[key] = value;
        }
        items.push_back(std::move(sent));
    }
    out["items"] = std::move(items);
    return out;
}

} // namespace devservice
