#include "vexarin_ai/bridge/device_channel.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/api/assistant_paths.h"

#include <optional>

namespace lumaroq {

Json DeviceServerEntry::toJson() const
{
    Json list = Json::array();
    for (const DeviceServerTool &entry : tools) {
        Json tool = Json::object();
        tool["name"] = json::str(entry.tool.name);
        tool["description"] = json::str(entry.tool.description);
        tool["input_schema"] = entry.tool.inputSchema;
        tool["risk"] = json::str(toString(entry.risk));
        list.push_back(std::move(tool));
    }
    Json j = Json::object();
    j["key"] = json::str(key);
    j["name"] = json::str(name);
    j["tools"] = std::move(list);
    return j;
}

DeviceChannel::DeviceChannel(const QString &apiBase, VexarinCredentialSource &credentials, VexarinTransport transport)
    : m_client(apiBase, credentials, std::move(transport))
{
}

QCoro::Task<Json> DeviceChannel::request(QString method, QString path, VexarinBody body)
{
    std::optional<VexarinApiException> failure;
    try {
        VexarinCall call;
        call.body = std::move(body);
        auto pending = m_client.json(std::move(method), std::move(path), std::move(call));
        const Json answer = co_await std::move(pending);
        co_return VexarinApiClient::unwrap(answer);
    } catch (const VexarinApiException &e) {
        failure = AssistantErrors::normalize(e);
    }
    throw *failure;
}

QCoro::Task<QList<DeviceCall>> DeviceChannel::calls(QString deviceId)
{
    const QString path = QStringLiteral("/assistant/devices/%1/calls").arg(assistantPathSegment(deviceId));
    auto pending = request(QStringLiteral("GET"), path, {});
    const Json answer = co_await std::move(pending);
    const Json &list = answer.is_object() ? json::member(answer, "calls") : answer;
    QList<DeviceCall> calls;
    if (!list.is_array())
        co_return calls;
    for (const Json &element : list) {
        if (element.is_object())
            calls.append(DeviceCall::fromJson(element));
    }
    co_return calls;
}

QCoro::Task<bool> DeviceChannel::claim(QString callId)
{
    const QString path = QStringLiteral("/assistant/device-calls/%1/claim").arg(assistantPathSegment(callId));
    bool taken = false;
    try {
        auto pending = request(QStringLiteral("POST"), path, {});
        co_await std::move(pending);
    } catch (const VexarinApiException &e) {
        if (e.statusCode != 409)
            throw;
        taken = true;
    }
    co_return !taken;
}

QCoro::Task<> DeviceChannel::result(QString callId, QString nonce, bool ok, QString content)
{
    const QString path = QStringLiteral("/assistant/device-calls/%1/result").arg(assistantPathSegment(callId));
    Json body = Json::object();
    body["nonce"] = json::str(nonce);
    body["ok"] = ok;
    body["content"] = json::str(content);
    std::optional<VexarinApiException> failure;
    try {
        VexarinCall call;
        call.body = std::move(body);
        auto pending = m_client.send(QStringLiteral("POST"), path, std::move(call));
        co_await std::move(pending);
        co_return;
    } catch (const VexarinApiException &e) {
        failure = AssistantErrors::normalize(e);
    }
    throw *failure;
}

QCoro::Task<> DeviceChannel::heartbeat(QString deviceId)
{
    const QString path = QStringLiteral("/assistant/devices/%1/heartbeat").arg(assistantPathSegment(deviceId));
    auto pending = request(QStringLiteral("POST"), path, {});
    co_await std::move(pending);
}

QCoro::Task<> DeviceChannel::putServers(QString deviceId, QList<DeviceServerEntry> servers)
{
    const QString path = QStringLiteral("/assistant/devices/%1/servers").arg(assistantPathSegment(deviceId));
    Json list = Json::array();
    for (const DeviceServerEntry &server : servers)
        list.push_back(server.toJson());
    Json body = Json::object();
    body["servers"] = std::move(list);
    auto pending = request(QStringLiteral("PUT"), path, std::move(body));
    co_await std::move(pending);
}

} // namespace lumaroq
