#pragma once

#include "vexarin_ai/bridge/device_call.h"
#include "vexarin_ai/bridge/mcp/mcp_tool.h"
#include "vexarin_kit/api/vexarin_api_client.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumaroq {

// One tool of a server entry in the device's server list.
struct DeviceServerTool {
    McpTool tool;
    ToolRisk risk = ToolRisk::write;
};

// One server this device offers: "key", "name" and "tools" (each "name", "description",
// "input_schema", "risk") in that order.
struct DeviceServerEntry {
    QString key;
    QString name;
    QList<DeviceServerTool> tools;

    Json toJson() const;
};

// The device's own channel to the service: fetch the queued calls, claim one, post its result, send
// the heartbeat and announce the servers. Every call carries the device token (never the user's
// session) and every service failure arrives normalised. The channel retries nothing.
class DeviceChannel {
public:
    // The client has no language and no refresh callback: a 401 rejects the token at once.
    DeviceChannel(const QString &apiBase, VexarinCredentialSource &credentials, VexarinTransport transport);

    VexarinApiClient &client() { return m_client; }

    // A list, or an object whose "calls" is a list; anything else is no calls. Non-objects are
    // skipped; the service's order is kept.
    QCoro::Task<QList<DeviceCall>> calls(QString deviceId);
    // False when another poller has taken the call (409); every other failure is thrown.
    QCoro::Task<bool> claim(QString callId);
    // The answer is not read.
    QCoro::Task<> result(QString callId, QString nonce, bool ok, QString content);
    QCoro::Task<> heartbeat(QString deviceId);
    QCoro::Task<> putServers(QString deviceId, QList<DeviceServerEntry> servers);

private:
    // The unwrapped body, or the normalised failure.
    QCoro::Task<Json> request(QString method, QString path, VexarinBody body);

    VexarinApiClient m_client;
};

} // namespace lumaroq
