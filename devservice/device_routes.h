#pragma once

#include "devservice/assistant_routes.h"

#include <httplib.h>

#include <ctime>
#include <string>
#include <vector>

namespace devservice {

// A point in time as the service writes it ("2026-12-15T08:30:00.000Z").
std::string isoTime(std::time_t t);

// The device link's endpoints: the calls queued for a device, claiming, results, heartbeat and the
// server list. Each needs the device's own token. Returns false when the request is none of them.
// Runs under the service's state lock.
bool handleDeviceLink(AssistantStore &store, const httplib::Request &request, httplib::Response &response,
                      const std::vector<std::string> &segments);

// Times out the calls that were not answered before their expiry, as the service does: they become
// "expired", are no longer listed and take neither a claim nor a result. A PC that stopped polling
// thus ends the task that waits on it instead of holding it for good.
void expireDeviceCalls(AssistantStore &store);

// Queues a tool call as queueDeviceCall does, for a caller that holds the state lock already.
std::string addDeviceCall(AssistantStore &store, const std::string &deviceId, const std::string &server,
                          const std::string &tool, AssistantStore::Json arguments, int lifetimeSeconds = 300);

// Queues a tool call for the device and gives its id; the call expires after `lifetimeSeconds`
// (none when 0). Takes the service's state lock itself.
std::string queueDeviceCall(DevService &service, AssistantStore &store, const std::string &deviceId,
                            const std::string &server, const std::string &tool,
                            AssistantStore::Json arguments = AssistantStore::Json::object(), int lifetimeSeconds = 300);

// Stand-in only: POST /api/dev/device-calls {"device_id"?, "server", "tool", "arguments"} queues a call
// for the given device or, without one, for the last paired device; so a running program can be
// given work by hand. Call before the service starts.
void installDeviceControlRoute(DevService &service, std::shared_ptr<AssistantStore> store);

} // namespace devservice
