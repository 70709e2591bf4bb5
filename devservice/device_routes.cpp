#include "devservice/device_routes.h"

#include "devservice/dev_service.h"

#include <ctime>
#include <mutex>
#include <random>

namespace devservice {

namespace {

using Json = AssistantStore::Json;
using Segments = std::vector<std::string>;

void fail(httplib::Response &response, int status, const std::string &code, const std::string &message)
{
    Json body = {{"error", {{"code", code}, {"message", message}, {"errors", Json::object()}}}};
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void answer(httplib::Response &response, const Json &data)
{
    response.status = 200;
    response.set_content(Json {{"data", data}}.dump(), "application/json");
}

bool shaped(const Segments &seg, const char *first, const char *last)
{
    return seg.size() == 3 && seg[0] == first && !seg[1].empty() && seg[2] == last;
}

// The device's token must be the bearer; anything else is refused as the real service does.
bool authorised(const AssistantStore &store, const httplib::Request &request, const std::string &deviceId)
{
    const auto it = store.deviceTokens.find(deviceId);
    return it != store.deviceTokens.end() && request.get_header_value("Authorization") == "Bearer " + it->second;
}

Json *callById(AssistantStore &store, const std::string &id)
{
    for (Json &call : store.deviceCalls) {
        if (call["id"] == id)
            return &call;
    }
    return nullptr;
}

Json wireForm(const Json &call)
{
    Json out = Json::object();
    for (const char *key : {"id", "server", "tool", "arguments", "nonce", "expires_at"})
        out[key] = call[key];
    return out;
}

std::string newNonce()
{
    static const char digits[] = "0123456789abcdef";
    std::random_device random;
    std::string out;
    for (int i = 0; i < 16; ++i)
        out += digits[random() & 0xF];
    return out;
}

} // namespace

std::string isoTime(std::time_t t)
{
    std::tm utc {};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

bool handleDeviceLink(AssistantStore &store, const httplib::Request &request, httplib::Response &response,
                      const Segments &seg)
{
    const std::string &method = request.method;
    const bool onDevice = method == "GET" ? shaped(seg, "devices", "calls")
                          : method == "POST" ? shaped(seg, "devices", "heartbeat")
                          : method == "PUT" && shaped(seg, "devices", "servers");
    const bool onCall = method == "POST" && (shaped(seg, "device-calls", "claim") || shaped(seg, "device-calls", "result"));
    if (!onDevice && !onCall)
        return false;
    expireDeviceCalls(store);

    if (onDevice) {
        const std::string &deviceId = seg[1];
        if (!authorised(store, request, deviceId)) {
            fail(response, 401, "unauthenticated", "The device token is not valid.");
            return true;
        }
        if (seg[2] == "calls") {
            Json list = Json::array();
            for (const Json &call : store.deviceCalls) {
                if (call["device_id"] == deviceId && call["state"] == "queued")
                    list.push_back(wireForm(call));
            }
            answer(response, list);
        } else if (seg[2] == "heartbeat") {
            ++store.heartbeats[deviceId];
            response.status = 204;
        } else {
            const Json body = Json::parse(request.body, nullptr, false);
            if (!body.is_object() || !body.contains("servers") || !body["servers"].is_array()) {
                fail(response, 422, "validation_failed", "The server list is missing.");
                return true;
            }
            store.deviceServers[deviceId] = body["servers"];
            response.status = 204;
        }
        return true;
    }

    Json *call = callById(store, seg[1]);
    if (!call) {
        fail(response, 404, "not_found", "Device call not found");
        return true;
    }
    if (!authorised(store, request, (*call)["device_id"].get<std::string>())) {
        fail(response, 401, "unauthenticated", "The device token is not valid.");
        return true;
    }
    const bool expired = (*call)["state"] == "expired";
    if (seg[2] == "claim") {
        if (expired) {
            fail(response, 410, "call_expired", "The call has expired.");
            return true;
        }
        if ((*call)["state"] != "queued") {
            fail(response, 409, "already_claimed", "The call was taken already.");
            return true;
        }
        (*call)["state"] = "claimed";
        response.status = 204;
        return true;
    }
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("nonce") || body["nonce"] != (*call)["nonce"]) {
        fail(response, 422, "invalid_nonce", "The nonce does not belong to this call.");
        return true;
    }
    if (expired) {
        fail(response, 410, "call_expired", "The call has expired.");
        return true;
    }
    if ((*call)["state"] != "claimed") {
        fail(response, 409, "not_claimed", "The call is not waiting for a result.");
        return true;
    }
    (*call)["state"] = "answered";
    (*call)["result"] = {{"ok", body.value("ok", false)}, {"content", body.value("content", std::string())}};
    response.status = 204;
    return true;
}

void expireDeviceCalls(AssistantStore &store)
{
    const std::time_t now = store.clock();
    for (Json &call : store.deviceCalls) {
        const long long expires = call.value("_expires", 0LL);
        const Json &state = call["state"];
        if (expires > 0 && now >= expires && (state == "queued" || state == "claimed"))
            call["state"] = "expired";
    }
}

std::string queueDeviceCall(DevService &service, AssistantStore &store, const std::string &deviceId,
                            const std::string &server, const std::string &tool, Json arguments, int lifetimeSeconds)
{
    std::lock_guard guard(service.stateMutex());
    return addDeviceCall(store, deviceId, server, tool, std::move(arguments), lifetimeSeconds);
}

std::string addDeviceCall(AssistantStore &store, const std::string &deviceId, const std::string &server,
                          const std::string &tool, Json arguments, int lifetimeSeconds)
{
    const std::string id = store.newId("call-");
    const std::time_t expires = lifetimeSeconds > 0 ? store.clock() + lifetimeSeconds : 0;
    Json call = {{"id", id},
                 {"server", server},
                 {"tool", tool},
                 {"arguments", std::move(arguments)},
                 {"nonce", newNonce()},
                 {"expires_at", expires > 0 ? Json(isoTime(expires)) : Json()},
                 {"device_id", deviceId},
                 {"state", "queued"},
                 {"_expires", static_cast<long long>(expires)}};
    store.deviceCalls.push_back(std::move(call));
    return id;
}

void installDeviceControlRoute(DevService &service, std::shared_ptr<AssistantStore> store)
{
    DevService *owner = &service;
    service.route("POST", "/api/dev/device-calls", [owner, store](const httplib::Request &request,
                                                                 httplib::Response &response) {
        const Json body = Json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.value("server", Json()).is_string() || !body.value("tool", Json()).is_string()) {
            fail(response, 422, "validation_failed", "Give \"server\" and \"tool\".");
            return;
        }
        std::string deviceId = body.value("device_id", std::string());
        if (deviceId.empty()) {
            std::lock_guard guard(owner->stateMutex());
            if (!store->devices.empty())
                deviceId = store->devices.back()["id"].get<std::string>();
        }
        if (deviceId.empty()) {
            fail(response, 404, "not_found", "No device is paired.");
            return;
        }
        const Json arguments = body.value("arguments", Json::object());
        const std::string id = queueDeviceCall(*owner, *store, deviceId, body["server"], body["tool"],
                                               arguments.is_object() ? arguments : Json::object());
        answer(response, Json {{"id", id}});
    });
}

} // namespace devservice
