#include "vexarin_kit/api/vexarin_error_text.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

#include <gtest/gtest.h>

namespace {

VexarinApiException http(int status, const char *body)
{
    return VexarinApiException::fromResponse({status, {{"content-type", "application/json"}}, QByteArray(body)},
                                             QStringLiteral("GET"), QUrl(QStringLiteral("https://svc.example/api/x")));
}

} // namespace

TEST(VexarinErrorTextTest, WordsEveryFailure)
{
    const auto t = VexarinErrorText::english();
    const QString long300(300, u'a');
    const QString long301(301, u'a');
    struct Case { const char *why; VexarinApiException error; QString expected; };
    const Case cases[] = {
        {"offline", VexarinApiException::network(VexarinApiFailure::offline, "GET", {}, {}, "x"), t.offline},
        {"timeout", VexarinApiException::network(VexarinApiFailure::timeout, "GET", {}, {}, "x"), t.timeout},
        {"invalid response", VexarinApiException::invalidResponse(200, "x", "GET", {}), t.server},
        {"a 422 with a field text", http(422, R"({"message": "The GIVEN data was invalid.", "errors": {"email": ["Taken"]}})"), "Taken"},
        {"texts of several fields joined, blanks dropped",
         http(422, R"({"errors": {"email": ["Taken", "  "], "name": [" Too long "]}})"), "Taken\n Too long "},
        {"a 422 with an empty map and a technical message", http(422, R"({"message": "The given data was invalid.", "errors": {}})"), t.validation},
        {"a 422 whose field texts are all blank shows its plain message", http(422, R"({"message": "Check the form", "errors": {"a": [" "]}})"), "Check the form"},
        {"a 422 with only blank texts and no message", http(422, R"({"errors": {"a": [""]}})"), t.validation},
        {"a 400 with a plain message", http(400, R"({"message": "Code expired"})"), "Code expired"},
        {"a 401 never shows its message", http(401, R"({"message": "Code expired"})"), t.unauthorized},
        {"an error text is a code, not a message", http(400, R"({"error": "bad", "error_description": "Bad one"})"), t.unknown},
        {"a 503 with a message", http(503, R"({"message": "Down for maintenance"})"), t.server},
        {"a 426 whatever its message", http(426, R"({"message": "Update now"})"), t.upgradeRequired},
        {"300 characters are shown", http(400, ("{\"message\": \"" + long300.toStdString() + "\"}").c_str()), long300},
        {"301 are not", http(400, ("{\"message\": \"" + long301.toStdString() + "\"}").c_str()), t.unknown},
        {"an exception trace", http(409, R"({"message": "RuntimeException in Foo.php"})"), t.conflict},
        {"sqlstate", http(403, R"({"message": "SQLSTATE[23000]"})"), t.forbidden},
        {"model lookups", http(404, R"({"message": "No query results for model [Conversation] 5"})"), t.notFound},
        {"unauthenticated", http(429, R"({"message": "Unauthenticated."})"), t.throttled},
        {"server error", http(418, R"({"message": "Server Error"})"), t.unknown},
        {"a stack trace", http(400, R"({"message": "see stack trace"})"), t.unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(t.of(c.error), c.expected);
        EXPECT_EQ(t.of(std::make_exception_ptr(c.error)), c.expected);
    }
    EXPECT_EQ(t.of(std::runtime_error("boom")), t.unknown);
    EXPECT_EQ(t.of(std::exception_ptr()), t.unknown);
    EXPECT_EQ(t.of(std::make_exception_ptr(42)), t.unknown);
}
