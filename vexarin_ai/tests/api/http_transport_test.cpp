#include "vexarin_ai/api/http_transport.h"

#include "devservice/dev_service.h"
#include "testing/async_test.h"
#include "vexarin_ai/tests/api/hang_up_server.h"
#include "vexarin_kit/api/vexarin_api_client.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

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

// A server that read a request and closed without a byte may have taken it, and the client cannot tell
// which connection a request rode: a request that is not idempotent goes out once wherever it went,
// and the call fails offline. Counted at the server, for a send written on a connection of its own and
// on one an answered read left open, alone and started together with a read, on a client that held no
// connection yet and on one that kept its connections from the rounds before; several rounds each,
// since which request rides which connection is the client's choice when two start together.
TEST_F(HttpTransportTest, SendsARequestThatIsNotIdempotentOnceOnWhateverConnectionItRides)
{
    test::HangUpServer server(test::HangUpServer::answerGets);
    ASSERT_TRUE(server.listening());
    NoCredential source;
    const QByteArray send = "POST /api/messages";
    struct Case { const char *why; bool afterRead; bool besideRead; };
    const Case cases[] = {
        {"alone, on a connection of its own", false, false},
        {"alone, on the connection an answered read left open", true, false},
        {"started together with a read", false, true},
        {"started together with a read, one connection left open", true, true},
    };
    for (const bool keptPool : {false, true}) {
        for (const auto &c : cases) {
            QNetworkAccessManager kept;
            for (int round = 0; round < 5; ++round) {
                SCOPED_TRACE(::testing::Message() << c.why << (keptPool ? ", pool kept" : ", pool fresh") << ", round "
                                                  << round);
                QNetworkAccessManager fresh;
                QNetworkAccessManager &http = keptPool ? kept : fresh;
                VexarinApiClient api(server.baseUrl() + "/api", source, httpTransport(http));
                if (c.afterRead) {
                    EXPECT_NO_THROW(await(api.get("/warm")));
                }
                const qsizetype sentBefore = server.count(send);
                const int openedBefore = server.accepted();

                std::optional<QCoro::Task<Json>> read;
                if (c.besideRead)
                    read.emplace(api.get("/conversations"));
                try {
                    await(api.post("/messages", Json {{"content", "Hello"}}));
                    ADD_FAILURE() << "no failure";
                } catch (const VexarinApiException &e) {
                    EXPECT_EQ(e.failure, VexarinApiFailure::offline);
                    EXPECT_FALSE(e.statusCode.has_value());
                }
                if (read) {
                    EXPECT_NO_THROW(await(std::move(*read))) << "the read beside it is answered";
                }

                // A second sending would have reached the server before the call failed.
                EXPECT_EQ(server.count(send) - sentBefore, 1);
                const qsizetype at = server.requests().lastIndexOf(send);
                ASSERT_GE(at, 0);
                if (!c.besideRead && c.afterRead) {
                    EXPECT_LE(server.connections()[at], openedBefore) << "it rode a connection opened before it";
                }
                if (!c.besideRead && !c.afterRead) {
                    EXPECT_GT(server.connections()[at], openedBefore) << "it opened a connection of its own";
                }
            }
        }
    }
}

// The client lets a host's idle connections go on its own, before a server would close them under a
// request being written, and not before the device link's next poll, 2 seconds on, could reuse them.
TEST_F(HttpTransportTest, LetsAnIdleConnectionGoAfterItsOwnTime)
{
    test::HangUpServer server(test::HangUpServer::answerGets);
    ASSERT_TRUE(server.listening());
    NoCredential source;
    VexarinApiClient api(server.baseUrl() + "/api", source, httpTransport(client));
    EXPECT_NO_THROW(await(api.get("/conversations")));
    QElapsedTimer idle;
    idle.start();
    ASSERT_EQ(server.clientClosures(), 0);
    // Without a time of its own the client would keep it for two minutes.
    EXPECT_TRUE(test::spinUntil([&] { return server.clientClosures() == 1; }, std::chrono::seconds(60)));
    EXPECT_GE(idle.elapsed(), idleConnectionSeconds * 1000 * 9 / 10);
}
