#include "vexarin_ai/bridge/bridge_device.h"

namespace lumaroq {

BridgeDevice BridgeDevice::fromJson(const Json &j)
{
    return {json::id(json::member(j, "id")), json::text(json::member(j, "name")),
            json::text(json::member(j, "platform"))};
}

Json BridgeDevice::toJson() const
{
    Json j = Json::object();
    j["id"] = json::str(id);
    j["name"] = json::str(name);
    j["platform"] = json::str(platform);
    return j;
}

} // namespace lumaroq
