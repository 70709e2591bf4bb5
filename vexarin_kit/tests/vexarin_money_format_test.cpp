#include "vexarin_kit/format/vexarin_money_format.h"

#include <gtest/gtest.h>

#include <limits>

TEST(VexarinMoneyFormatTest, WritesAmountsInTheLanguagesConventions)
{
    struct Case { const char *language; const char *currency; double amount; QString expected; };
    const Case cases[] = {
        {"en", "EUR", 1234.56, QStringLiteral("\u20AC1,234.56")},
        {"de", "EUR", 1234.56, QStringLiteral("1.234,56 \u20AC")},
        {"tr", "EUR", 1234.56, QStringLiteral("\u20AC1.234,56")},
        {"fr", "EUR", 1234.56, QStringLiteral("1\u202F234,56 \u20AC")},
        {"en", "EUR", -3, QStringLiteral("-\u20AC3.00")},
        {"de", "EUR", -3, QStringLiteral("-3,00 \u20AC")},
        {"en", "CHF", 12, QStringLiteral("CHF 12.00")},
        {"en", "USD", 12, QStringLiteral("$12.00")},
        {"en", "GBP", 0.5, QStringLiteral("\u00A30.50")},
        {"tr", "TRY", 5, QStringLiteral("\u20BA5,00")},
        {"en", "JPY", 1234.5, QStringLiteral("\u00A51,235")},
        {"de", "KRW", 1500, QStringLiteral("1.500 KRW")},
        {"en", "pln", 3, QStringLiteral("PLN 3.00")},
        {"it", "EUR", 1234567.891, QStringLiteral("1.234.567,89 \u20AC")},
        {"de-AT", "eur", 1000, QStringLiteral("1.000,00 \u20AC")},
        {"PT_br", "EUR", 999.999, QStringLiteral("1.000,00 \u20AC")},
        {"lzz", "EUR", 1, QStringLiteral("1,00 \u20AC")},
        {"ja", "EUR", 1, QStringLiteral("\u20AC1.00")},
        {"", "EUR", 100, QStringLiteral("\u20AC100.00")},
        {"en", "EUR", 1.005, QStringLiteral("\u20AC1.01")},
        {"en", "EUR", 2.675, QStringLiteral("\u20AC2.68")},
        {"en", "EUR", -0.004, QStringLiteral("\u20AC0.00")},
        {"en", "EUR", 1e9, QStringLiteral("\u20AC1,000,000,000.00")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.currency + " " + std::to_string(c.amount));
        EXPECT_EQ(VexarinMoneyFormat::of(QString::fromLatin1(c.language), QString::fromLatin1(c.currency)).format(c.amount),
                  c.expected);
    }
}

TEST(VexarinMoneyFormatTest, WritesExactMinorUnits)
{
    const auto euro = VexarinMoneyFormat::of(QStringLiteral("en"), QStringLiteral("EUR"));
    VexarinMoneyFormat fine = euro;
    fine.decimals = 4;
    struct Case { const char *why; const VexarinMoneyFormat &format; qint64 minor; QString expected; };
    const Case cases[] = {
        {"cents", euro, 123, QStringLiteral("\u20AC1.23")},
        {"under one euro the integer part is 0", euro, 5, QStringLiteral("\u20AC0.05")},
        {"nothing", euro, 0, QStringLiteral("\u20AC0.00")},
        {"four digits of fraction", fine, 12345, QStringLiteral("\u20AC1.2345")},
        {"four digits, below one", fine, -2, QStringLiteral("-\u20AC0.0002")},
        {"the most negative amount", euro, std::numeric_limits<qint64>::min(),
         QStringLiteral("-\u20AC92,233,720,368,547,758.08")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.format.formatMinor(c.minor), c.expected);
    }
    EXPECT_EQ(fine.format(0.00015), QStringLiteral("\u20AC0.0002")) << "rounded half away from zero";
}
