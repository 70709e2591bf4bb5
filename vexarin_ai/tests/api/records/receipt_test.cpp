#include "vexarin_ai/api/records/receipt.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

Receipt read(const std::string &json)
{
    return Receipt::fromJson(Json::parse(json));
}

} // namespace

TEST(ReceiptTest, StepsIsAWholeNumber)
{
    struct Case { const char *steps; qint64 expected; };
    const Case cases[] = {
        {"2.5", 3}, {"2.4", 2}, {"-2.5", -3}, {R"("7")", 7}, {R"("-7")", -7}, {R"("+7")", 7},
        {R"("7.5")", 0}, {R"("7x")", 0}, {"true", 0}, {"[3]", 0}, {"null", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(read(std::string(R"({"steps": )") + c.steps + "}").steps, c.expected);
    }
}

TEST(ReceiptTest, RealNumbersComeAsNumbersOrTexts)
{
    const auto r = read(R"({"data": {"tier": 2, "amount_eur": "0.0125", "api_price_eur": 0.5, "saved_pct": "41.5",
                                      "tools_unavailable": "true", "free_retry": 1}})");
    EXPECT_EQ(r.tier, "2");
    EXPECT_DOUBLE_EQ(r.amountEur, 0.0125);
    EXPECT_EQ(r.apiPriceEur, 0.5);
    EXPECT_DOUBLE_EQ(r.savedPct, 41.5);
    EXPECT_TRUE(r.toolsUnavailable);
    EXPECT_TRUE(r.freeRetry);

    const auto unreadable = read(R"({"amount_eur": "abc", "api_price_eur": "abc", "saved_pct": true})");
    EXPECT_EQ(unreadable.amountEur, 0);
    EXPECT_EQ(unreadable.apiPriceEur, std::nullopt) << "an unreadable optional amount is none, not 0";
    EXPECT_EQ(unreadable.savedPct, 0);
    EXPECT_EQ(read("{}").apiPriceEur, std::nullopt);
    EXPECT_EQ(read(R"({"api_price_eur": "0"})").apiPriceEur, 0.0);
}

TEST(ReceiptTest, FundedKeepsReadableAmountsInOrder)
{
    const auto r = read(R"({"funded": {"topup": 0.2, "plan": "0.01", "free": 0, "note": "n/a", "flag": true,
                                       "nested": {"x": 1}, "gone": null, "alpha": -1}})");
    const QList<QPair<QString, double>> expected {
        {QStringLiteral("topup"), 0.2}, {QStringLiteral("plan"), 0.01}, {QStringLiteral("free"), 0.0},
        {QStringLiteral("alpha"), -1.0}};
    EXPECT_EQ(r.funded, expected);

    for (const char *notAnObject : {R"("free")", "[1, 2]", "3"}) {
        SCOPED_TRACE(notAnObject);
        EXPECT_TRUE(read(std::string(R"({"funded": )") + notAnObject + "}").funded.isEmpty());
    }
}

TEST(ReceiptTest, FromFreeAllowance)
{
    struct Case { const char *why; const char *funded; bool expected; };
    const Case cases[] = {
        {"free alone paid", R"({"free": 0.02, "plan": 0})", true},
        {"free as a text", R"({"free": "0.02"})", true},
        {"the plan paid a part", R"({"free": 0.02, "plan": "0.01"})", false},
        {"negative others do not count", R"({"plan": -0.5, "free": 0.02})", true},
        {"no free amount", R"({"plan": 0})", false},
        {"free of zero", R"({"free": 0})", false},
        {"an unreadable free", R"({"free": "lots"})", false},
        {"nothing funded", "{}", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(read(std::string(R"({"funded": )") + c.funded + "}").fromFreeAllowance(), c.expected);
    }
}
