#include "vexarin_ai/api/terms_gate.h"

#include "testing/async_test.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace lumaroq;
using lumaroq::test::await;

namespace {

VexarinApiException refusal(int status, const char *body)
{
    return VexarinApiException::fromResponse({status, {}, QByteArray(body)}, "GET", QUrl("https://svc.example/api/x"));
}

QCoro::Task<> sleep(std::chrono::milliseconds ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

TEST(AssistantTermsRequiredTest, ReadsOnlyTermsRefusals)
{
    struct Case { const char *why; int status; const char *body; bool required; };
    const Case cases[] = {
        {"a terms refusal", 409, R"({"error":{"code":"terms_required","continue_token":" ct ","terms_url":"https://t","terms_version":"v2"}})", true},
        {"a blank continue token", 409, R"({"error":{"code":"terms_required","continue_token":"  "}})", false},
        {"another status", 403, R"({"error":{"code":"terms_required","continue_token":"ct"}})", false},
        {"another code", 409, R"({"error":{"code":"conversation_busy","continue_token":"ct"}})", false},
        {"error is no object", 409, R"({"error":"terms_required","continue_token":"ct"})", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(AssistantTermsRequired::of(refusal(c.status, c.body)).has_value(), c.required);
    }
    const auto full = AssistantTermsRequired::of(refusal(409, cases[0].body));
    EXPECT_EQ(full->continueToken, "ct");
    EXPECT_EQ(full->termsUrl, "https://t");
    EXPECT_EQ(full->toString(), "AssistantTermsRequired(version: v2)");
    const auto bare = AssistantTermsRequired::of(
        refusal(409, R"({"error":{"code":"terms_required","continue_token":"ct","terms_url":"   "}})"));
    EXPECT_FALSE(bare->termsUrl.has_value());
    EXPECT_FALSE(bare->termsVersion.has_value());
}

TEST(TermsGateTest, ShowsOnePageForEveryWaitingRequest)
{
    int prompts = 0;
    TermsGate gate([&](AssistantTermsRequired) -> QCoro::Task<bool> {
        ++prompts;
        co_await sleep(std::chrono::milliseconds(30));
        co_return true;
    });
    const AssistantTermsRequired requirement {"ct", {}, {}};
    auto a = gate.resolve(requirement);
    auto b = gate.resolve(requirement);
    auto c = gate.resolve(requirement);
    EXPECT_TRUE(await(std::move(a)));
    EXPECT_TRUE(await(std::move(b)));
    EXPECT_TRUE(await(std::move(c)));
    EXPECT_EQ(prompts, 1);
    // A refusal after the page closed opens a new one.
    EXPECT_TRUE(await(gate.resolve(requirement)));
    EXPECT_EQ(prompts, 2);
}

TEST(TermsGateTest, AFailedPromptIsARefusal)
{
    int prompts = 0;
    TermsGate later([&](AssistantTermsRequired) -> QCoro::Task<bool> {
        ++prompts;
        co_await sleep(std::chrono::milliseconds(10));
        throw std::runtime_error("page crashed");
    });
    auto a = later.resolve({"ct", {}, {}});
    auto b = later.resolve({"ct", {}, {}});
    EXPECT_FALSE(await(std::move(a)));
    EXPECT_FALSE(await(std::move(b)));
    EXPECT_EQ(prompts, 1);

    TermsGate atOnce([&](AssistantTermsRequired) -> QCoro::Task<bool> { throw std::runtime_error("no page"); });
    EXPECT_FALSE(await(atOnce.resolve({"ct", {}, {}})));
    EXPECT_FALSE(await(atOnce.resolve({"ct", {}, {}}))) << "a prompt that ended at once leaves nothing pending";
}
