#include "vexarin_ai/api/records/me.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(MeTest, ReadsTheSummary)
{
    const auto me = Me::fromJson(Json::parse(R"({"data": {
        "user": {"name": "Ada", "email": "ada@example.org"}, "tenant": {"name": 7},
        "balance": {"available_eur": "12.5", "free_eur": 0.3}, "plan": {"code": "pro", "status": "active"},
        "features": {"recipes": "1"}}})"));
    EXPECT_EQ(me.userName, "Ada");
    EXPECT_EQ(me.userEmail, "ada@example.org");
    EXPECT_EQ(me.tenantName, "7");
    EXPECT_DOUBLE_EQ(me.balance.availableEur, 12.5);
    EXPECT_EQ(me.balance.freeEur, 0.3);
    ASSERT_TRUE(me.plan);
    EXPECT_EQ(me.plan->code, "pro");
    EXPECT_TRUE(me.recipesKnown);
    EXPECT_TRUE(me.recipesEnabled);
}

TEST(MeTest, FeaturesPlanAndBalance)
{
    struct Case { const char *why; const char *json; bool known; bool enabled; bool hasPlan; };
    const Case cases[] = {
        {"no features", "{}", false, false, false},
        {"recipes off", R"({"features": {"recipes": false}})", true, false, false},
        {"recipes null still speaks of them", R"({"features": {"recipes": null}})", true, false, false},
        {"recipes as a text", R"({"features": {"recipes": "true"}})", true, true, false},
        {"features that are no object", R"({"features": ["recipes"]})", false, false, false},
        {"a plan that is a text", R"({"plan": "pro"})", false, false, false},
        {"an empty plan object", R"({"plan": {}})", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto me = Me::fromJson(Json::parse(c.json));
        EXPECT_EQ(me.recipesKnown, c.known);
        EXPECT_EQ(me.recipesEnabled, c.enabled);
        EXPECT_EQ(me.plan.has_value(), c.hasPlan);
        EXPECT_EQ(me.balance, Balance()) << "a summary always has a balance";
    }
    EXPECT_EQ(Me::fromJson(Json::parse(R"({"plan": {}})")).plan->code, "free");
    EXPECT_EQ(Me::fromJson(Json::parse(R"({"user": "Ada"})")).userName, "");
}

TEST(PlanTest, CodeAndStatus)
{
    struct Case { const char *json; const char *code; std::optional<QString> status; };
    const Case cases[] = {
        {R"({"code": "   ", "status": ""})", "free", std::nullopt},
        {R"({"code": " team ", "status": " trialing "})", "team", QStringLiteral(" trialing ")},
        {R"({"code": 3, "status": null})", "3", std::nullopt},
        {"{}", "free", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto plan = Plan::fromJson(Json::parse(c.json));
        EXPECT_EQ(plan.code, QString::fromUtf8(c.code));
        EXPECT_EQ(plan.status, c.status);
    }
    EXPECT_EQ(Plan::fromJson(Json::parse(R"({"period_end": "2025-04-01"})")).periodEnd,
              QDateTime(QDate(2025, 4, 1), QTime(0, 0), Qt::LocalTime));
}

TEST(BalanceTest, AmountsAndOptionalAmounts)
{
    struct Case { const char *value; double required; std::optional<double> optional; };
    const Case cases[] = {
        {"1.5", 1.5, 1.5}, {R"("1.5")", 1.5, 1.5}, {R"(" 2 ")", 2, 2.0}, {"0", 0, 0.0},
        {R"("abc")", 0, std::nullopt}, {"true", 0, std::nullopt}, {"null", 0, std::nullopt}, {"[1]", 0, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const Json v = Json::parse(c.value);
        const auto b = Balance::fromJson(Json {{"reserved_eur", v}, {"available_eur", v}, {"free_eur", v},
                                               {"free_daily_left_eur", v}, {"plan_eur", v}, {"topup_eur", v}});
        EXPECT_DOUBLE_EQ(b.reservedEur, c.required);
        EXPECT_DOUBLE_EQ(b.availableEur, c.required);
        EXPECT_EQ(b.freeEur, c.optional);
        EXPECT_EQ(b.freeDailyLeftEur, c.optional);
        EXPECT_EQ(b.planEur, c.optional);
        EXPECT_EQ(b.topupEur, c.optional);
    }
}
