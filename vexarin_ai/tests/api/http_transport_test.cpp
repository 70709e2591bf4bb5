#include "vexarin_ai/api/http_transport.h"

#include "devservice/dev_service.h"
#include "testing/async_test.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace lumaroq;
using devservice::ScriptedResponse;
using lumaroq::test::await;

namespace {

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
    form.files.append({"file", QByteArray("\x89PNG\r\n", 6), "cat \"one\".png"});
    VexarinRequest request {"POST", url("/api/upload"), {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}}, std::any(form)};
    await(transport(request));
    const auto r = service.requests().at(0);
    EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << r.header("Content-Type");
    EXPECT_EQ(r.header("Authorization"), "Bearer t");
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].name, "file");
    EXPECT_EQ(r.files[0].content, std::string("\x89PNG\r\n", 6));
    EXPECT_EQ(r.files[0].contentType, "application/octet-stream");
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
