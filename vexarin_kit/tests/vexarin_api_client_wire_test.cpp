#include "vexarin_kit/api/vexarin_api_client.h"
#include "vexarin_kit/api/vexarin_error_text.h"

#include "devservice/dev_service.h"
#include "testing/async_test.h"
#include "vexarin_kit/tests/fake_transport.h"
#include "vexarin_kit/tests/qnam_test_transport.h"

#include <gtest/gtest.h>

using devservice::ScriptedResponse;
using lumaroq::test::await;

// The client against the in-process stand-in service over real HTTP: what arrives on the wire.
TEST(VexarinApiClientWireTest, RefreshesAndRetriesOverHttp)
{
    devservice::DevService service;
    ASSERT_TRUE(service.start());
    service.queue("POST", "/api/assistant/conversations",
                  ScriptedResponse::json(401, R"({"error":{"code":"unauthenticated","message":"Unauthenticated."}})"));
    service.queue("POST", "/api/assistant/conversations", ScriptedResponse::json(201, R"({"data":{"id":42,"title":"Hi"}})"));

    QNetworkAccessManager manager;
    FakeCredentialSource source;
    source.current = credentialFor("old");
    const auto fresh = credentialFor("fresh");
    int refreshes = 0;
    VexarinApiClient client(
        QString::fromStdString(service.baseUrl() + "/api/"), source, qnamTestTransport(manager),
        {.language = [] { return std::optional<QString>(QStringLiteral("fi")); },
         .refresh = [&](VexarinCredentialPtr) -> QCoro::Task<VexarinCredentialPtr> {
             ++refreshes;
             co_return fresh;
         }});

    Json body = Json::object();
    body["title"] = "Hi";
    body["project_id"] = nullptr;
    const Json created = await(client.post(QStringLiteral("/assistant/conversations"), body));
    EXPECT_EQ(VexarinApiClient::unwrap(created), Json::parse(R"({"id":42,"title":"Hi"})"));
    EXPECT_EQ(refreshes, 1);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto &r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/api/assistant/conversations");
        EXPECT_EQ(r.header("Accept"), "application/json");
        EXPECT_EQ(r.header("Accept-Language"), "fi");
        EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.body, R"({"title":"Hi","project_id":null})");
        EXPECT_FALSE(r.hasHeader("Cookie"));
    }
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer old");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer fresh");
}

TEST(VexarinApiClientWireTest, ReportsStatusesBodiesAndAnUnreachableService)
{
    devservice::DevService service;
    ASSERT_TRUE(service.start());
    auto throttled = ScriptedResponse::json(
        429, R"({"error":{"code":"throttled"},"message":"Slow down","errors":{"email":["Too many"]}})");
    throttled.headers = {{"Retry-After", "30"}};
    service.queue("GET", "/api/me", throttled);

    QNetworkAccessManager manager;
    FakeCredentialSource source;
    VexarinApiClient client(QString::fromStdString(service.baseUrl() + "/api"), source, qnamTestTransport(manager));
    try {
        await(client.get(QStringLiteral("/me"), {{"expand", QStringList {"plan", "balance"}}}));
        ADD_FAILURE() << "no failure";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.statusCode, 429);
        EXPECT_EQ(e.message, "Slow down");
        EXPECT_EQ(e.retryAfter, std::chrono::seconds(30));
        EXPECT_EQ(e.fieldError("email"), QStringList {"Too many"});
        EXPECT_EQ(VexarinErrorText::english().of(e), "Slow down");
    }
    EXPECT_EQ(service.requests().at(0).target, "/api/me?expand=plan&expand=balance");

    const int port = service.port();
    service.stop();
    QNetworkAccessManager fresh; // no kept-alive connection to the stopped service
    VexarinApiClient gone(QStringLiteral("http://127.0.0.1:%1/api").arg(port), source, qnamTestTransport(fresh));
    try {
        await(gone.get(QStringLiteral("/me")));
        ADD_FAILURE() << "no failure";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.failure, VexarinApiFailure::offline);
        EXPECT_FALSE(e.causeText.isEmpty());
    }
}
