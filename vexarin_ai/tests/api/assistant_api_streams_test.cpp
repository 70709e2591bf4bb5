#include "vexarin_ai/api/assistant_api.h"

#include "devservice/dev_service.h"
#include "testing/async_test.h"
#include "vexarin_ai/api/http_transport.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace lumaroq;
using devservice::ScriptedResponse;
using lumaroq::test::await;

namespace {

class OneCredential : public VexarinCredentialSource {
public:
    VexarinCredentialPtr current = makeVexarinCredential({QStringLiteral("tok"), QStringLiteral("a"), {}, {}});
    VexarinCredentialPtr credential() const override { return current; }
    QCoro::Task<> credentialRejected(VexarinCredentialPtr) override { co_return; }
    QCoro::Task<> credentialRefreshed(VexarinCredentialPtr, VexarinCredentialPtr) override { co_return; }
};

QCoro::Task<int> countEvents(ChatStream stream)
{
    int n = 0;
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        ++n;
        co_await ++it;
    }
    co_return n;
}

} // namespace

// Each streamed operation POSTs its body to its path and reads the answer's events.
TEST(AssistantApiStreamsTest, SendsEachOperationToItsPath)
{
    devservice::DevService service;
    ASSERT_TRUE(service.start());
    QNetworkAccessManager http;
    OneCredential source;
    VexarinApiClient client(QString::fromStdString(service.baseUrl() + "/api"), source, httpTransport(http));
    TermsGate terms([](AssistantTermsRequired) -> QCoro::Task<bool> { co_return false; });
    AssistantApi api(client, http, terms);

    struct Case { const char *path; const char *body; std::function<ChatStream()> open; };
    const Case cases[] = {
        {"/api/assistant/conversations/c%201/messages", R"({"content":"Hi","attachment_ids":["a1","a2"],"model":"fast"})",
         [&] { return api.sendMessage("c 1", "Hi", {"a1", "a2"}, QStringLiteral("fast"), {}); }},
        {"/api/assistant/conversations/c1/messages", R"({"content":"Hi"})",
         [&] { return api.sendMessage("c1", "Hi", {}, std::nullopt, {}); }},
        {"/api/assistant/conversations/c1/messages/m%2F2/edit", R"({"content":"Better"})",
         [&] { return api.editMessage("c1", "m/2", "Better", {}); }},
        {"/api/assistant/messages/m3/regenerate", "{}", [&] { return api.regenerate("m3", {}); }},
        {"/api/assistant/messages/m3/stronger", "{}", [&] { return api.retryStronger("m3", {}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const std::string decoded = QUrl::fromPercentEncoding(QByteArray(c.path)).toStdString();
        service.queue("POST", decoded, ScriptedResponse::stream({{devservice::sseEvent("delta", R"({"text":"x"})")},
                                                                 {devservice::sseEvent("done", "{}")}}));
        service.clearRequests();
        EXPECT_EQ(await(countEvents(c.open())), 2);
        const auto sent = service.requests().at(0);
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, c.path);
        EXPECT_EQ(sent.body, c.body);
        EXPECT_EQ(sent.header("Authorization"), "Bearer tok");
    }
}
