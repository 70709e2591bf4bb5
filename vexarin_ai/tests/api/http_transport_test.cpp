#include "vexarin_ai/api/http_transport.h"

#include "devservice/dev_service.h"
#include "testing/async_test.h"
#include "vexarin_ai/tests/api/hang_up_server.h"
#include "vexarin_kit/api/vexarin_api_client.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace lumaroq;
using devservice::ScriptedResponse;
using lumaroq::test::await;

namespace {

class NoCredential : public VexarinCredentialSource {
public:
    VexarinCredentialPtr credential() const override { return nullptr; }
    QCoro::Task<> credentialRejected(VexarinCredentialPtr) override { co_return; }
    QCoro::Task<> credentialRefreshed(VexarinCredentialPtr, VexarinCredentialPtr) override { co_return; }
};

struct HttpTransportTest : ::testing::Test {
    devservice::DevService service;
    QNetworkAccessManager client;
    VexarinTransport transport = httpTransport(client);

    void SetUp() override { ASSERT_TRUE(service.start()); }
    QUrl url(const char *path) const { return QUrl(QString::fromStdString(service.baseUrl()) + QString::fromUtf8(path)); }
};

} // namespace

TEST_F(HttpTransportTest, SendsPlainRequestsWithEveryHeader)
{
    auto answer = ScriptedResponse::json(201, R"({"ok":true})");
    answer.headers = {{"X-Reply", "yes"}, {"Set-Cookie", "session=abc"}};
    service.queue("PATCH", "/api/x", answer);
    service.queue("PATCH", "/api/x", ScriptedResponse::json(200, "{}"));

    VexarinRequest request {"PATCH", url("/api/x"), {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=utf-8"}, {"Authorization", "Bearer t"}}, QByteArray(R"({"b":1,"a":2})")};
    const VexarinResponse response = await(transport(request));
    EXPECT_EQ(response.statusCode, 201);
    EXPECT_EQ(response.header("x-reply"), "yes");
    EXPECT_EQ(response.bodyBytes, R"({"ok":true})");
    await(transport(request));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PATCH");
    EXPECT_EQ(requests[0].body, R"({"b":1,"a":2})");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer t");
    EXPECT_FALSE(requests[1].hasHeader("Cookie")) << "no cookie jar";
}

TEST_F(HttpTransportTest, SendsNoBodyAndNoContentTypeOfItsOwn)
{
    service.queue("POST", "/api/undo", ScriptedResponse::json(200, "{}"));
    await(transport(VexarinRequest {"POST", url("/api/undo"), {{"Accept", "application/json"}}, {}}));
    const auto r = service.requests().at(0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.hasHeader("Content-Type"));
}

TEST_F(HttpTransportTest, SendsMultipartFormsWithTheirOwnContentType)
{
    service.queue("POST", "/api/upload", ScriptedResponse::json(201, "{}"));
    MultipartForm form;
    form.fields.append(qMakePair(QStringLiteral("purpose"), QStringLiteral("chat")));
    form.files.append({"file", QByteArray("\x89PNG\r\n", 6), "cat \"one\".png"});
    VexarinRequest request {"POST", url("/api/upload"), {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}}, std::any(form)};
    await(transport(request));
    const auto r = service.requests().at(0);
    EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << r.header("Content-Type");
    EXPECT_EQ(r.header("Authorization"), "Bearer t");
    ASSERT_EQ(r.files.size(), 2u) << "the field and the file";
    auto part = [&](const std::string &name) {
        const auto it = std::find_if(r.files.begin(), r.files.end(), [&](const auto &f) { return f.name == name; });
        return it == r.files.end() ? devservice::RecordedFile {} : *it;
    };
    EXPECT_EQ(part("purpose").content, "chat");
    EXPECT_EQ(part("file").content, std::string("\x89PNG\r\n", 6));
    EXPECT_EQ(part("file").contentType, "application/octet-stream");
}

TEST_F(HttpTransportTest, GivesRedirectsBackAndFailsWithoutAServer)
{
    auto redirect = ScriptedResponse::json(302, "");
    redirect.headers = {{"Location", "/api/elsewhere"}};
    service.queue("GET", "/api/moved", redirect);
    const auto response = await(transport(VexarinRequest {"GET", url("/api/moved"), {}, {}}));
    EXPECT_EQ(response.statusCode, 302);
    EXPECT_EQ(response.header("location"), "/api/elsewhere");
    EXPECT_EQ(service.requestCount(), 1u) << "not followed";

    const QUrl gone = url("/api/x");
    service.stop();
    QNetworkAccessManager fresh;
    auto freshTransport = httpTransport(fresh);
    EXPECT_THROW(await(freshTransport(VexarinRequest {"GET", gone, {}, {}})), VexarinTransportException);
}

// The service may have taken a request whose connection closed before the answer's head: one that
// is not idempotent is not sent again behind the user's back, and the call fails offline.
TEST_F(HttpTransportTest, SendsARequestThatIsNotIdempotentOnceWhenTheConnectionHangsUp)
{
    test::HangUpServer server;
    ASSERT_TRUE(server.listening());
    NoCredential source;
    MultipartForm form;
    form.fields.append(qMakePair(QStringLiteral("purpose"), QStringLiteral("chat")));
    form.files.append({"file", QByteArray(40000, 'x'), "big.bin"});

    using Call = std::function<QCoro::Task<Json>(VexarinApiClient &)>;
    struct Case { const char *request; bool idempotent; Call call; };
    const Case cases[] = {
        {"POST /api/messages", false, [](auto &api) { return api.post("/messages", Json {{"content", "Hello"}}); }},
        {"POST /api/undo", false, [](auto &api) { return api.post("/undo"); }},
        {"POST /api/upload", false, [&](auto &api) { return api.post("/upload", VexarinBody {std::any(form)}); }},
        {"PATCH /api/conversation", false, [](auto &api) { return api.patch("/conversation", Json {{"title", "T"}}); }},
        {"GET /api/conversations", true, [](auto &api) { return api.get("/conversations"); }},
        {"PUT /api/setting", true, [](auto &api) { return api.put("/setting", Json {{"on", true}}); }},
        {"DELETE /api/conversation", true, [](auto &api) { return api.del("/conversation"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        // A client of its own: the first request on a fresh connection is the one Qt sends again.
        QNetworkAccessManager http;
        VexarinApiClient api(server.baseUrl() + "/api", source, httpTransport(http));
        const qsizetype before = server.requests().size();
        try {
            await(c.call(api));
            ADD_FAILURE() << "no failure";
        } catch (const VexarinApiException &e) {
            EXPECT_EQ(e.failure, VexarinApiFailure::offline);
            EXPECT_FALSE(e.statusCode.has_value());
            if (!c.idempotent) {
                EXPECT_TRUE(e.causeText.contains("not sent again")) << e.causeText.toStdString();
            }
        }
        const QList<QByteArray> received = server.requests().mid(before);
        EXPECT_EQ(received.count(c.request), received.size()) << "only this request";
        if (c.idempotent)
            EXPECT_GT(received.size(), 1) << "Qt's own resend stays for a request that may be repeated";
        else
            EXPECT_EQ(received.size(), 1);
    }
}

// A server closes a kept-alive connection it finds idle; a request the client wrote there before it
// saw the close was never read. It goes out once more on a new connection, whatever its verb, and
// the call gets its answer: a busy machine sees such closes late, and a send must not fail by
// chance. The same request on a connection of its own that ends before the answer fails as above.
TEST_F(HttpTransportTest, SendsARequestAgainOnlyWhenAKeptAliveConnectionEndedBeforeItsAnswer)
{
    test::HangUpServer server(test::HangUpServer::answerFirst);
    ASSERT_TRUE(server.listening());
    NoCredential source;
    using Call = std::function<QCoro::Task<Json>(VexarinApiClient &)>;
    struct Case { const char *request; Call call; };
    const Case cases[] = {
        {"POST /api/messages", [](auto &api) { return api.post("/messages", Json {{"content", "Hello"}}); }},
        {"POST /api/undo", [](auto &api) { return api.post("/undo"); }},
        {"PATCH /api/conversation", [](auto &api) { return api.patch("/conversation", Json {{"title", "T"}}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        QNetworkAccessManager http;
        VexarinApiClient api(server.baseUrl() + "/api", source, httpTransport(http));
        // The first call opens the connection and is answered on it; the second is written there.
        const qsizetype before = server.requests().size();
        EXPECT_NO_THROW(await(c.call(api)));
        EXPECT_NO_THROW(await(c.call(api))) << "sent again on a new connection";
        const QList<QByteArray> received = server.requests().mid(before);
        const QList<int> on = server.connections().mid(before);
        ASSERT_EQ(received.size(), 3);
        EXPECT_EQ(received.count(c.request), 3);
        EXPECT_EQ(on[1], on[0]) << "written on the kept-alive connection";
        EXPECT_NE(on[2], on[1]) << "and sent again on a new one";
    }
}
