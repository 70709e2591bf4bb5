#include "vexarin_ai/bridge/bridge_device.h"
#include "vexarin_ai/bridge/device_call.h"
#include "vexarin_ai/bridge/device_channel.h"
#include "vexarin_ai/bridge/device_credentials.h"

#include "vexarin_ai/api/http_transport.h"

#include "devservice/dev_service.h"
#include "testing/async_test.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumaroq {
namespace {

using test::await;

Json parsed(const std::string &text)
{
    return Json::parse(text);
}

TEST(DeviceCallTest, ReadsEveryFieldLeniently)
{
    struct Case {
        const char *body;
        QString id;
        QString server;
        Json arguments;
        bool hasExpiry;
    };
    const std::vector<Case> cases {
        {R"({"id":42,"server":"files","tool":"read_file","arguments":{"path":"a"},"nonce":"n1",
            "expires_at":"2026-12-15T10:00:00Z"})",
         "42", "files", Json::object({{"path", "a"}}), true},
        {R"({"id":"c1","server":"blender","arguments":[1,2],"expires_at":"tomorrow"})", "c1", "blender",
         Json::object(), false},
        {R"({"server":7,"expires_at":12})", "", "7", Json::object(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const DeviceCall call = DeviceCall::fromJson(parsed(c.body));
        EXPECT_EQ(call.id, c.id);
        EXPECT_EQ(call.server, c.server);
        EXPECT_EQ(call.arguments, c.arguments);
        EXPECT_EQ(call.expiresAt.has_value(), c.hasExpiry);
    }
    const DeviceCall full = DeviceCall::fromJson(parsed(cases[0].body));
    EXPECT_EQ(full.tool, QStringLiteral("read_file"));
    EXPECT_EQ(full.nonce, QStringLiteral("n1"));
    EXPECT_EQ(full.expiresAt, QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC));
}

TEST(BridgeDeviceTest, StoredFormKeepsKeyOrderAndReadsTextForms)
{
    const BridgeDevice device = BridgeDevice::fromJson(parsed(R"({"platform":"windows","name":"Desk","id":5,"x":1})"));
    EXPECT_EQ(device, (BridgeDevice {"5", "Desk", "windows"}));
    EXPECT_EQ(device.toJson().dump(), R"({"id":"5","name":"Desk","platform":"windows"})");
    EXPECT_EQ(BridgeDevice::fromJson(parsed("[]")), BridgeDevice {});
}

TEST(DeviceCredentialsTest, OnlyTheCurrentTokenIsRejectedAndTheCallbackRunsOnce)
{
    DeviceCredentials credentials;
    int rejections = 0;
    credentials.setRejectionCallback([&] { ++rejections; });
    credentials.setToken(QStringLiteral("dt-1"));
    const VexarinCredentialPtr first = credentials.credential();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->accessToken, QStringLiteral("dt-1"));
    EXPECT_FALSE(first->accountId || first->refreshToken || first->expiresAt);
    EXPECT_FALSE(first->toString().contains(QStringLiteral("dt-1")));

    credentials.setToken(QStringLiteral("dt-2"));
    const VexarinCredentialPtr second = credentials.credential();
    EXPECT_NE(first, second);
    await(credentials.credentialRejected(first));
    EXPECT_EQ(credentials.credential(), second);
    EXPECT_EQ(rejections, 0);

    await(credentials.credentialRejected(second));
    await(credentials.credentialRejected(second));
    EXPECT_FALSE(credentials.credential());
    EXPECT_EQ(rejections, 1);

    credentials.setRejectionCallback({});
    credentials.setToken(QStringLiteral("dt-3"));
    await(credentials.credentialRejected(credentials.credential()));
    EXPECT_FALSE(credentials.credential());
    EXPECT_EQ(rejections, 1);

    credentials.setToken(std::nullopt);
    EXPECT_FALSE(credentials.credential());
}

class DeviceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        credentials.setToken(QStringLiteral("devtok-1"));
        credentials.setRejectionCallback([this] { ++rejections; });
        channel.emplace(QString::fromStdString(service.baseUrl()) + QStringLiteral("/api"), credentials,
                        httpTransport(http));
    }

    void script(const std::string &method, const std::string &path, int status, std::string body)
    {
        service.queue(method, path, devservice::ScriptedResponse::json(status, std::move(body)));
    }

    devservice::RecordedRequest lastRequest() const
    {
        const auto all = service.requests();
        EXPECT_FALSE(all.empty());
        return all.empty() ? devservice::RecordedRequest {} : all.back();
    }

    devservice::DevService service;
    QNetworkAccessManager http;
    DeviceCredentials credentials;
    int rejections = 0;
    std::optional<DeviceChannel> channel;
};

TEST_F(DeviceChannelTest, CallsAcceptsAListOrAnObjectWithCalls)
{
    struct Case {
        const char *body;
        QStringList ids;
    };
    const std::vector<Case> cases {
        {R"({"data":[{"id":"c1"},3,{"id":"c2"}]})", {"c1", "c2"}},
        {R"({"calls":[{"id":9},"x",{"id":"c3"}]})", {"9", "c3"}},
        {R"({"data":{"calls":[{"id":"c4"}]}})", {"c4"}},
        {R"({"calls":null})", {}},
        {R"({"calls":"x"})", {}},
        {R"({"items":[{"id":"c5"}]})", {}},
        {R"({"data":"calls"})", {}},
        {R"([])", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        script("GET", "/api/assistant/devices/dev-1/calls", 200, c.body);
        const QList<DeviceCall> calls = await(channel->calls(QStringLiteral("dev-1")));
        QStringList ids;
        for (const DeviceCall &call : calls)
            ids.append(call.id);
        EXPECT_EQ(ids, c.ids);
    }
    const devservice::RecordedRequest request = lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Authorization"), "Bearer devtok-1");
    // No language and no refresh: the client adds no Accept-Language and a 401 rejects at once.
    EXPECT_FALSE(channel->client().language());
    EXPECT_FALSE(channel->client().refresh());
}

TEST_F(DeviceChannelTest, EveryOperationSendsItsPathAndBody)
{
    script("POST", "/api/assistant/device-calls/c-1/claim", 200, "{}");
    EXPECT_TRUE(await(channel->claim(QStringLiteral("c-1"))));
    EXPECT_EQ(lastRequest().target, "/api/assistant/device-calls/c-1/claim");

    // The result's answer is not read, so a body that is not JSON is still a success.
    service.queue("POST", "/api/assistant/device-calls/c-1/result",
                  devservice::ScriptedResponse::json(200, "not json"));
    await(channel->result(QStringLiteral("c-1"), QStringLiteral("n-1"), false, QStringLiteral("caf\u00e9")));
    EXPECT_EQ(lastRequest().target, "/api/assistant/device-calls/c-1/result");
    EXPECT_EQ(parsed(lastRequest().body).dump(), R"({"nonce":"n-1","ok":false,"content":"café"})");

    script("POST", "/api/assistant/devices/dev-1/heartbeat", 200, R"({"data":null})");
    await(channel->heartbeat(QStringLiteral("dev-1")));
    EXPECT_EQ(lastRequest().method, "POST");
    EXPECT_EQ(lastRequest().target, "/api/assistant/devices/dev-1/heartbeat");

    McpTool tool {QStringLiteral("read_file"), QStringLiteral("Reads."),
                  Json::object({{"type", "object"}, {"required", Json::array({"path"})}})};
    const QList<DeviceServerEntry> servers {
        {QStringLiteral("files"), QStringLiteral("Local files"), {{tool, ToolRisk::read}}},
        {QStringLiteral("blender"), QStringLiteral("Blender"), {}},
    };
    script("PUT", "/api/assistant/devices/dev-1/servers", 200, "{}");
    await(channel->putServers(QStringLiteral("dev-1"), servers));
    EXPECT_EQ(lastRequest().method, "PUT");
    EXPECT_EQ(parsed(lastRequest().body).dump(),
              R"({"servers":[{"key":"files","name":"Local files","tools":[{"name":"read_file",)"
              R"("description":"Reads.","input_schema":{"type":"object","required":["path"]},"risk":"read"}]},)"
              R"({"key":"blender","name":"Blender","tools":[]}]})");
}

TEST_F(DeviceChannelTest, IdsAreOnePathComponentEach)
{
    struct Case {
        std::function<QCoro::Task<>()> send;
        std::string target;
    };
    const std::vector<Case> cases {
        {[this]() -> QCoro::Task<> { co_await channel->heartbeat(QStringLiteral("a/b")); },
         "/api/assistant/devices/a%2Fb/heartbeat"},
        {[this]() -> QCoro::Task<> { co_await channel->claim(QStringLiteral("c?x=1")); },
         "/api/assistant/device-calls/c%3Fx%3D1/claim"},
        {[this]() -> QCoro::Task<> { co_await channel->calls(QStringLiteral("d#1")); },
         "/api/assistant/devices/d%231/calls"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        try {
            await(c.send());
        } catch (const VexarinApiException &) {
            // Nothing answers these paths; only what was sent counts.
        }
        EXPECT_EQ(lastRequest().target, c.target);
    }
}

TEST_F(DeviceChannelTest, AClaimAnswered409IsTakenAndOtherFailuresAreThrown)
{
    struct Case {
        int status;
        std::optional<bool> claimed; // none: the claim fails with the status
    };
    const std::vector<Case> cases {{200, true}, {201, true}, {409, false}, {410, std::nullopt}, {500, std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        script("POST", "/api/assistant/device-calls/c-1/claim", c.status, "{}");
        if (c.claimed) {
            EXPECT_EQ(await(channel->claim(QStringLiteral("c-1"))), *c.claimed);
            continue;
        }
        try {
            await(channel->claim(QStringLiteral("c-1")));
            ADD_FAILURE() << "the claim succeeded";
        } catch (const VexarinApiException &e) {
            EXPECT_EQ(e.statusCode, c.status);
        }
    }
}

TEST_F(DeviceChannelTest, FailuresArriveNormalised)
{
    script("PUT", "/api/assistant/devices/dev-1/servers", 422,
           R"({"code":"top","message":"Top level.","error":{"code":"bad_servers","message":"Bad list."}})");
    try {
        await(channel->putServers(QStringLiteral("dev-1"), {}));
        ADD_FAILURE() << "the update succeeded";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.statusCode, 422);
        EXPECT_EQ(e.code, QStringLiteral("bad_servers"));
        EXPECT_EQ(e.message, QStringLiteral("Bad list."));
    }

    script("POST", "/api/assistant/device-calls/c-1/result", 500, R"({"error":{"code":"boom","message":"Down."}})");
    try {
        await(channel->result(QStringLiteral("c-1"), QStringLiteral("n"), true, QStringLiteral("x")));
        ADD_FAILURE() << "the result was posted";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.code, QStringLiteral("boom"));
        EXPECT_EQ(e.message, QStringLiteral("Down."));
    }

    service.stop();
    try {
        await(channel->heartbeat(QStringLiteral("dev-1")));
        ADD_FAILURE() << "the heartbeat went out";
    } catch (const VexarinApiException &e) {
        EXPECT_TRUE(e.isNetwork());
    }
    EXPECT_EQ(rejections, 0);
    EXPECT_TRUE(credentials.credential());
}

QCoro::Task<int> failures(QCoro::Task<> first, QCoro::Task<> second)
{
    int failed = 0;
    for (QCoro::Task<> *task : {&first, &second}) {
        try {
            co_await std::move(*task);
        } catch (const VexarinApiException &e) {
            if (e.statusCode == 401)
                ++failed;
        }
    }
    co_return failed;
}

TEST_F(DeviceChannelTest, A401RejectsTheTokenOnceAndLaterCallsGoWithoutIt)
{
    const std::string path = "/api/assistant/devices/dev-1/heartbeat";
    script("POST", path, 401, R"({"error":{"code":"unauthenticated","message":"Unknown device."}})");
    script("POST", path, 401, R"({"error":{"code":"unauthenticated","message":"Unknown device."}})");
    // Both go out with the same token before either answer arrives.
    EXPECT_EQ(await(failures(channel->heartbeat(QStringLiteral("dev-1")), channel->heartbeat(QStringLiteral("dev-1")))),
              2);
    EXPECT_EQ(service.requestCount(), 2u);
    EXPECT_FALSE(credentials.credential());
    EXPECT_EQ(rejections, 1);

    script("POST", path, 200, "{}");
    await(channel->heartbeat(QStringLiteral("dev-1")));
    EXPECT_FALSE(lastRequest().hasHeader("Authorization"));
}

} // namespace
} // namespace lumaroq
