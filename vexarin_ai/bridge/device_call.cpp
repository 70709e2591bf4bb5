#include "vexarin_ai/bridge/device_call.h"

namespace lumaroq {

DeviceCall DeviceCall::fromJson(const Json &j)
{
    DeviceCall call;
    call.id = json::id(json::member(j, "id"));
    call.server = json::id(json::member(j, "server"));
    call.tool = json::id(json::member(j, "tool"));
    const Json &arguments = json::member(j, "arguments");
    if (arguments.is_object())
        call.arguments = arguments;
    call.nonce = json::id(json::member(j, "nonce"));
    call.expiresAt = json::date(json::member(j, "expires_at"));
    return call;
}

} // namespace lumaroq
