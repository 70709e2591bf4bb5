#include "vexarin_kit/api/vexarin_api_exception.h"

#include <gtest/gtest.h>

namespace {

VexarinApiException failureOf(int status, const char *body, QMap<QString, QString> headers = {})
{
    headers.insert(QStringLiteral("content-type"), QStringLiteral("application/json"));
    return VexarinApiException::fromResponse({status, headers, QByteArray(body)}, QStringLiteral("POST"),
                                             QUrl(QStringLiteral("https://svc.example/api/auth/login?x=1")));
}

} // namespace

TEST(VexarinApiExceptionTest, ReadsCodeAndMessage)
{
    struct Case {
        const char *why;
        const char *body;
        std::optional<QString> code;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"code and message, trimmed", R"({"code": " busy ", "message": " Wait "})", "busy", "Wait"},
        {"error_code when code is blank", R"({"code": "  ", "error_code": "E1"})", "E1", std::nullopt},
        {"error as text is the code; error_description is not read",
         R"({"error": "invalid_grant", "error_description": "Expired"})", "invalid_grant", std::nullopt},
        {"error as a map lets error_description be the message",
         R"({"error": {"code": "x"}, "error_description": "Expired"})", std::nullopt, "Expired"},
        {"a message that is not a text", R"({"message": 5})", std::nullopt, std::nullopt},
        {"a list body", R"([1, 2])", std::nullopt, std::nullopt},
        {"a text body", "Bad Gateway", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto e = failureOf(400, c.body);
        EXPECT_EQ(e.failure, VexarinApiFailure::http);
        EXPECT_EQ(e.statusCode, 400);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.message, c.message);
        EXPECT_FALSE(e.cause);
    }
    EXPECT_EQ(failureOf(502, "Bad Gateway").body, Json("Bad Gateway"));
}

TEST(VexarinApiExceptionTest, ReadsFieldErrorsInOrder)
{
    const auto e = failureOf(422, R"({"errors": {"password": ["Too short", 7, null], "email": "Taken", "name": 3, "age": null}})");
    const VexarinFieldErrors expected {
        {"password", {"Too short", "7", "null"}},
        {"email", {"Taken"}},
        {"name", {"3"}},
        {"age", {}},
    };
    EXPECT_EQ(e.fieldErrors, expected);
    EXPECT_EQ(e.fieldError("email"), QStringList {"Taken"});
    EXPECT_TRUE(e.fieldError("missing").isEmpty());
    EXPECT_TRUE(failureOf(422, R"({"errors": ["x"]})").fieldErrors.isEmpty());
}

TEST(VexarinApiExceptionTest, ReadsRetryAfter)
{
    struct Case { const char *header; std::optional<std::chrono::seconds> expected; };
    const Case cases[] = {
        {"120", std::chrono::seconds(120)},
        {" 5 ", std::chrono::seconds(5)},
        {"0", std::chrono::seconds(0)},
        {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(failureOf(429, "{}", {{"retry-after", QString::fromUtf8(c.header)}}).retryAfter, c.expected);
    }
    EXPECT_FALSE(failureOf(429, "{}").retryAfter.has_value());
}

TEST(VexarinApiExceptionTest, TextFormNamesStatusMethodPathAndDetail)
{
    EXPECT_EQ(failureOf(400, R"({"message": "Nope", "code": "c"})").toString(),
              "VexarinApiException(400 POST /api/auth/login): Nope");
    EXPECT_EQ(failureOf(400, R"({"code": "c"})").toString(), "VexarinApiException(400 POST /api/auth/login): c");
    EXPECT_EQ(failureOf(400, "{}").toString(), "VexarinApiException(400 POST /api/auth/login)");
    const auto offline = VexarinApiException::network(VexarinApiFailure::offline, "GET",
                                                      QUrl("https://svc.example/api/me"), {}, "refused");
    EXPECT_EQ(offline.toString(), "VexarinApiException(offline GET /api/me): refused");
    EXPECT_STREQ(offline.what(), "VexarinApiException(offline GET /api/me): refused");
}
