#include "vexarin_ai/features/chat/message/receipt_line.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

Receipt receipt(qint64 steps, QString tier, double amount, std::optional<double> api,
                QList<QPair<QString, double>> funded = {}, double saved = 0, bool freeRetry = false)
{
    Receipt r;
    r.steps = steps;
    r.tier = std::move(tier);
    r.amountEur = amount;
    r.apiPriceEur = api;
    r.funded = std::move(funded);
    r.savedPct = saved;
    r.freeRetry = freeRetry;
    return r;
}

TEST(ReceiptLineTest, PartsByForm)
{
    struct Case {
        const char *why;
        Receipt receipt;
        const char *expected;
    };
    const Case cases[] = {
        {"a one-step free retry without a tier", receipt(1, {}, 0, std::nullopt, {}, 0, true), "1 step · Free retry"},
        {"a free retry says nothing of its amounts",
         receipt(2, "standard", 0.5, 1.0, {{"balance", 0.5}}, 0, true), "2 steps · Tier: standard · Free retry"},
        {"the free allowance alone paid", receipt(3, {}, 0.02, 0.02, {{"free", 0.02}, {"balance", 0}}),
         "3 steps · €0.02 from your free allowance, at API price"},
        {"free allowance and balance together give the API price form",
         receipt(1, {}, 0.02, 0.04, {{"free", 0.01}, {"balance", 0.01}}), "1 step · API price €0.04 → you pay €0.02"},
        {"… or the plain amount without an API price", receipt(1, {}, 0.02, std::nullopt, {{"free", 0.01}, {"card", 0.01}}),
         "1 step · €0.02"},
        {"a free entry of 0 is not the free allowance", receipt(1, {}, 0.02, std::nullopt, {{"free", 0}}), "1 step · €0.02"},
        {"no API price: the amount alone", receipt(0, "stronger", 0.0021, std::nullopt), "0 steps · Tier: stronger · €0.0021"},
        {"a saving below half a percent shows as 0", receipt(2, {}, 0.1, 0.2, {}, 0.4),
         "2 steps · API price €0.20 → you pay €0.10 · est. 0% less than the strongest model"},
        {"halves round away from zero", receipt(2, {}, 0.1, 0.2, {}, 12.5),
         "2 steps · API price €0.20 → you pay €0.10 · est. 13% less than the strongest model"},
        {"no saving, no saving part", receipt(2, {}, 0.1, 0.2, {}, 0), "2 steps · API price €0.20 → you pay €0.10"},
        {"nor for a negative one", receipt(2, {}, 0.1, 0.2, {}, -3), "2 steps · API price €0.20 → you pay €0.10"},
    };
    const AppStrings english;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(receiptLine(english, c.receipt), QString::fromUtf8(c.expected));
    }
}

TEST(ReceiptLineTest, PriceAloneAndInTheStringsLanguage)
{
    const Receipt paid = receipt(4, "standard", 1.5, 3.0, {{"balance", 1.5}}, 50);
    EXPECT_EQ(receiptPrice(AppStrings(), paid), QString::fromUtf8("API price €3.00 → you pay €1.50"));
    const QString german = receiptLine(AppStrings(QStringLiteral("de")), paid);
    EXPECT_TRUE(german.contains(AppStrings(QStringLiteral("de")).receiptSteps(4))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("1,50"))) << german.toStdString();
}

} // namespace
} // namespace lumaroq
