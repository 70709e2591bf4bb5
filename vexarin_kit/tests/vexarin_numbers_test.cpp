#include "vexarin_kit/format/vexarin_numbers.h"

#include <gtest/gtest.h>

#include <limits>

TEST(VexarinNumbersTest, MinorUnitsRoundExactly)
{
    struct Case { int decimals; double amount; qint64 expected; };
    const Case cases[] = {
        {2, 1.005, 101},
        {2, 2.675, 268},
        {2, -2.675, -268},
        {2, 0.1 + 0.2, 30},
        {0, 2.5, 3},
        {0, -2.5, -3},
        {0, 2.4999, 2},
        {4, 1.00005, 10001},
        {2, 12345678.9, 1234567890},
        {2, 1e300, std::numeric_limits<qint64>::max()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " with " + std::to_string(c.decimals));
        EXPECT_EQ(VexarinNumbers::toMinorUnits(c.decimals, c.amount), c.expected);
    }
}

TEST(VexarinNumbersTest, ReadsTypedNumbers)
{
    struct Case { const char *why; QString text; std::optional<double> expected; };
    const Case cases[] = {
        {"grouped with dots, comma before the cents", QStringLiteral("1.234.567,89"), 1234567.89},
        {"grouped with commas, dot before the cents", QStringLiteral("1,234,567.89"), 1234567.89},
        {"grouped with blanks", QStringLiteral(" 1 234 567,89 "), 1234567.89},
        {"grouped with no-break and narrow spaces", QStringLiteral("1\u202F234\u00A0567,89"), 1234567.89},
        {"grouped with apostrophes", QStringLiteral("1'234'567.89"), 1234567.89},
        {"grouped with typographic apostrophes", QStringLiteral("1\u2019234\u2019567.89"), 1234567.89},
        {"a decimal comma", QStringLiteral("1,5"), 1.5},
        {"a decimal dot", QStringLiteral("1.5"), 1.5},
        {"a single separator is always decimal", QStringLiteral("1,234"), 1.234},
        {"dots twice in groups of three: a whole number", QStringLiteral("1.234.567"), 1234567.0},
        {"commas twice in groups of three", QStringLiteral("12,345,678"), 12345678.0},
        {"no integer part", QStringLiteral(",5"), 0.5},
        {"no fraction", QStringLiteral("5,"), 5.0},
        {"a minus", QStringLiteral("-0,5"), -0.5},
        {"a minus sign", QStringLiteral("\u22120,5"), -0.5},
        {"a plus", QStringLiteral("+2"), 2.0},
        {"digits alone", QStringLiteral("007"), 7.0},
        {"a misplaced group", QStringLiteral("1.23.4"), std::nullopt},
        {"a first group of four digits", QStringLiteral("1234.567,89"), std::nullopt},
        {"a first group of four digits, one separator kind", QStringLiteral("1234.567.890"), std::nullopt},
        {"a separator in the fraction", QStringLiteral("1.234,5.6"), std::nullopt},
        {"groups too short", QStringLiteral("1,2,3"), std::nullopt},
        {"a lone comma", QStringLiteral(","), std::nullopt},
        {"letters", QStringLiteral("abc"), std::nullopt},
        {"a letter among digits", QStringLiteral("12a"), std::nullopt},
        {"an exponent", QStringLiteral("1e5"), std::nullopt},
        {"a sign alone", QStringLiteral("-"), std::nullopt},
        {"two signs", QStringLiteral("--1"), std::nullopt},
        {"blanks only", QStringLiteral(" \u00A0 "), std::nullopt},
        {"nothing", QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto value = VexarinNumbers::tryParseLocale(c.text);
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text.toStdString();
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.expected);
        }
    }
}
