#include "vexarin_ai/api/assistant_errors.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lumaroq;

namespace {

const QUrl uri(QStringLiteral("https://service.example/api/assistant/conversations/c1/messages"));

VexarinResponse response(int status, const char *body, QMap<QString, QString> headers = {})
{
    return VexarinResponse {status, std::move(headers), QByteArray(body)};
}

// A plain request's failure as the kit reads it, before the assistant's own reading.
VexarinApiException plainFailure(int status, const char *body)
{
    return VexarinApiException::fromResponse(response(status, body), QStringLiteral("GET"), uri);
}

} // namespace

TEST(AssistantErrorsTest, NormalizeReadsTheErrorObject)
{
    auto failure = plainFailure(422, R"({"error": {"code": "  free_limit_reached ", "message": " Used up ",
        "errors": {"title": ["too long", 3], "count": 5, "tags": null}, "scope": "monthly"}})");
    failure.code = QStringLiteral("kit_code");
    failure.fieldErrors = {{QStringLiteral("count"), {QStringLiteral("old")}}, {QStringLiteral("name"), {QStringLiteral("taken")}}};

    const auto n = AssistantErrors::normalize(failure);
    EXPECT_EQ(n.code, QStringLiteral("free_limit_reached"));
    EXPECT_EQ(n.message, QStringLiteral("Used up"));
    const VexarinFieldErrors expected {
        {QStringLiteral("count"), {QStringLiteral("5")}},    // replaced where it stood
        {QStringLiteral("name"), {QStringLiteral("taken")}}, // kept
        {QStringLiteral("title"), {QStringLiteral("too long"), QStringLiteral("3")}},
        {QStringLiteral("tags"), {}},
    };
    EXPECT_EQ(n.fieldErrors, expected);
    // Every other field is the old one.
    EXPECT_EQ(n.failure, VexarinApiFailure::http);
    EXPECT_EQ(n.statusCode, 422);
    EXPECT_EQ(n.body, failure.body);
    EXPECT_EQ(n.method, "GET");
    EXPECT_EQ(n.uri, uri);

    const auto twice = AssistantErrors::normalize(n);
    EXPECT_EQ(twice.code, n.code);
    EXPECT_EQ(twice.message, n.message);
    EXPECT_EQ(twice.fieldErrors, n.fieldErrors);
}

TEST(AssistantErrorsTest, NormalizeKeepsWhatTheBodyDoesNotSay)
{
    struct Case { const char *why; const char *body; };
    const Case cases[] = {
        {"error is a text", R"({"error": "nope", "message": "Top"})"},
        {"error is missing", R"({"code": "top_code", "message": "Top"})"},
        {"a list body", R"([{"error": {"code": "x"}}])"},
        {"a text body", "Bad gateway"},
        {"blank code and message", R"({"error": {"code": "  ", "message": "", "errors": "name"}})"},
        {"code and message that are no texts", R"({"error": {"code": 7, "message": {"t": 1}}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto failure = plainFailure(400, c.body);
        failure.code = QStringLiteral("before");
        failure.message = QStringLiteral("Before");
        failure.fieldErrors = {{QStringLiteral("f"), {QStringLiteral("t")}}};
        const auto n = AssistantErrors::normalize(failure);
        EXPECT_EQ(n.code, QStringLiteral("before"));
        EXPECT_EQ(n.message, QStringLiteral("Before"));
        EXPECT_EQ(n.fieldErrors, failure.fieldErrors);
    }

    auto network = VexarinApiException::network(VexarinApiFailure::offline, QStringLiteral("GET"), uri, nullptr,
                                                 QStringLiteral("no route"));
    const auto n = AssistantErrors::normalize(network);
    EXPECT_EQ(n.failure, VexarinApiFailure::offline);
    EXPECT_EQ(n.causeText, "no route");
}

TEST(AssistantErrorsTest, StreamedRefusal)
{
    const auto f = AssistantErrors::fromResponse(
        response(402, R"( {"code": "top_level", "message": "Top", "errors": {"a": ["b"]},
                          "error": {"code": " insufficient_balance ", "errors": {"amount": "low"}}})",
                 {{QStringLiteral("retry-after"), QStringLiteral("30")}}),
        uri);
    EXPECT_EQ(f.failure, VexarinApiFailure::http);
    EXPECT_EQ(f.statusCode, 402);
    EXPECT_EQ(f.method, "POST");
    EXPECT_EQ(f.uri, uri);
    EXPECT_EQ(f.retryAfter, std::chrono::seconds(30));
    EXPECT_EQ(f.code, QStringLiteral("insufficient_balance")) << "only the error object counts";
    EXPECT_EQ(f.message, std::nullopt);
    EXPECT_EQ(f.fieldErrors, (VexarinFieldErrors {{QStringLiteral("amount"), {QStringLiteral("low")}}}));
    EXPECT_EQ(json::member(f.body, "message"), "Top") << "the whole body is kept";
    EXPECT_FALSE(f.cause);

    struct Case { const char *why; QString header; std::optional<std::chrono::seconds> retryAfter; };
    const Case cases[] = {
        {"an HTTP date", QStringLiteral("Wed, 21 Oct 2025 07:28:00 GMT"), std::nullopt},
        {"a fraction", QStringLiteral("1.5"), std::nullopt},
        {"none", QString(), std::nullopt},
        {"zero", QStringLiteral("0"), std::chrono::seconds(0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QMap<QString, QString> headers;
        if (!c.header.isNull())
            headers.insert(QStringLiteral("retry-after"), c.header);
        EXPECT_EQ(AssistantErrors::fromResponse(response(503, "", headers), uri).retryAfter, c.retryAfter);
    }

    const auto text = AssistantErrors::fromResponse(response(500, "Internal error"), uri);
    EXPECT_EQ(text.body, "Internal error");
    EXPECT_EQ(text.code, std::nullopt);
    EXPECT_TRUE(AssistantErrors::fromResponse(response(500, ""), uri).body.is_null());
}

namespace {

enum Flag : unsigned {
    freeLimit = 1 << 0,
    balance = 1 << 1,
    undo = 1 << 2,
    busy = 1 << 3,
    closed = 1 << 4,
    vision = 1 << 5,
    transcription = 1 << 6,
};

unsigned classify(const std::exception &e)
{
    return (AssistantErrors::isFreeLimitReached(e) ? freeLimit : 0u)
        | (AssistantErrors::isInsufficientBalance(e) ? balance : 0u)
        | (AssistantErrors::isNothingToUndo(e) ? undo : 0u)
        | (AssistantErrors::isConversationBusy(e) ? busy : 0u)
        | (AssistantErrors::isApprovalClosed(e) ? closed : 0u)
        | (AssistantErrors::isModelNoVision(e) ? vision : 0u)
        | (AssistantErrors::isTranscriptionUnavailable(e) ? transcription : 0u);
}

unsigned classify(const std::exception_ptr &e)
{
    return (AssistantErrors::isFreeLimitReached(e) ? freeLimit : 0u)
        | (AssistantErrors::isInsufficientBalance(e) ? balance : 0u)
        | (AssistantErrors::isNothingToUndo(e) ? undo : 0u)
        | (AssistantErrors::isConversationBusy(e) ? busy : 0u)
        | (AssistantErrors::isApprovalClosed(e) ? closed : 0u)
        | (AssistantErrors::isModelNoVision(e) ? vision : 0u)
        | (AssistantErrors::isTranscriptionUnavailable(e) ? transcription : 0u);
}

} // namespace

TEST(AssistantErrorsTest, Predicates)
{
    // `streamed`: what the same refusal gives on a streamed request, when that differs.
    struct Case { const char *why; int status; const char *body; unsigned expected; std::optional<unsigned> streamed = {}; };
    const Case cases[] = {
        {"free limit", 429, R"({"error": {"code": " free_limit_reached "}})", freeLimit},
        {"a 402 free limit is no balance problem", 402, R"({"error": {"code": "free_limit_reached"}})", freeLimit},
        {"a 402 without code", 402, "", balance},
        {"a 402 with another code", 402, R"({"error": {"code": "card_declined"}})", balance},
        {"balance by code", 400, R"({"error": {"code": "insufficient_balance"}})", balance},
        {"nothing to undo", 400, R"({"error": {"code": "nothing_to_undo"}})", undo},
        {"busy", 409, R"({"error": {"code": "conversation_busy"}})", busy},
        {"approval closed by code", 410, R"({"error": {"code": "approval_closed"}})", closed},
        {"a 409 without code", 409, R"({"error": {"message": "Conflict"}})", closed},
        {"a 409 terms requirement", 409, R"({"error": {"code": "terms_required"}})", 0},
        {"model without vision", 400, R"({"error": {"code": "model_no_vision"}})", vision},
        {"transcription by code", 400, R"({"error": {"code": "transcription_unavailable"}})", transcription},
        {"a 503 without code", 503, "Service Unavailable", transcription},
        {"a 503 with another code", 503, R"({"error": {"code": "maintenance"}})", 0},
        {"codes compare exactly", 400, R"({"error": {"code": "Nothing_To_Undo"}})", 0},
        {"a code outside the error object counts for a plain request only", 400, R"({"code": "conversation_busy"})", busy, 0u},
        {"the error object wins over the kit's code", 409, R"({"code": "conversation_busy", "error": {"code": "approval_closed"}})", closed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto failure = plainFailure(c.status, c.body);
        EXPECT_EQ(classify(failure), c.expected);
        EXPECT_EQ(classify(std::make_exception_ptr(failure)), c.expected);
        const auto streamed = AssistantErrors::fromResponse(response(c.status, c.body), uri);
        EXPECT_EQ(classify(streamed), c.streamed.value_or(c.expected)) << "streamed";
    }
}

TEST(AssistantErrorsTest, FreeLimitScope)
{
    struct Case { const char *body; std::optional<QString> scope; };
    const Case cases[] = {
        {R"({"error": {"code": "free_limit_reached", "scope": "monthly"}})", QStringLiteral("monthly")},
        {R"({"error": {"code": "other", "scope": "stronger"}})", QStringLiteral("stronger")},
        {R"({"error": {"scope": " monthly "}})", QStringLiteral(" monthly ")},
        {R"({"error": {"scope": ""}})", std::nullopt},
        {R"({"error": {"scope": 1}})", std::nullopt},
        {R"({"scope": "monthly"})", std::nullopt},
        {R"({"error": "free_limit_reached"})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const auto failure = plainFailure(429, c.body);
        EXPECT_EQ(AssistantErrors::freeLimitScope(failure), c.scope);
        EXPECT_EQ(AssistantErrors::freeLimitScope(std::make_exception_ptr(failure)), c.scope);
    }
}

TEST(AssistantErrorsTest, OtherErrorsAnswerNo)
{
    const std::runtime_error rejected("attachment too large");
    const VexarinTransportException transport(QStringLiteral("reset"));
    EXPECT_EQ(classify(rejected), 0u);
    EXPECT_EQ(classify(transport), 0u);
    EXPECT_EQ(AssistantErrors::freeLimitScope(rejected), std::nullopt);

    for (const auto &e : {std::make_exception_ptr(rejected), std::make_exception_ptr(transport),
                          std::make_exception_ptr(42), std::exception_ptr()}) {
        EXPECT_EQ(classify(e), 0u);
        EXPECT_EQ(AssistantErrors::freeLimitScope(e), std::nullopt);
    }

    // A time-out of the kit is a service failure, but one with nothing to classify.
    const auto timeout = VexarinApiException::network(VexarinApiFailure::timeout, QStringLiteral("POST"), uri,
                                                      nullptr, QStringLiteral("30 s"));
    EXPECT_EQ(classify(timeout), 0u);
}
