#include "vexarin_ai/ui/format_helpers.h"

#include "testing/zone_guard.h"

#include "vexarin_ai/l10n/app_strings.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace lumaroq;

TEST(FormatHelpersTest, EurosShowFourDecimalsOnlyBelowACent)
{
    struct Case {
        const char *why;
        const char *language;
        double amount;
        const char *expected;
    };
    const Case cases[] = {
        {"zero keeps two decimals", "en", 0, "\u20AC0.00"},
        {"below a cent shows four", "en", 0.004, "\u20AC0.0040"},
        {"also below zero", "en", -0.004, "-\u20AC0.0040"},
        {"a cent is two again", "en", 0.01, "\u20AC0.01"},
        {"and minus a cent", "en", -0.01, "-\u20AC0.01"},
        {"an ordinary amount", "en", 12.5, "\u20AC12.50"},
        {"a tiny amount rounds at the fourth decimal", "en", 0.00005, "\u20AC0.0001"},
        {"the language's separators and symbol place stay", "de", 0.004, "0,0040 \u20AC"},
        {"grouping stays too", "de", 1234.5, "1.234,50 \u20AC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(formatEur(QString::fromLatin1(c.language), c.amount), QString::fromUtf8(c.expected));
    }
    // The language comes from the application's texts.
    EXPECT_EQ(formatEur(AppStrings(QStringLiteral("fr")), 0.004), formatEur(QStringLiteral("fr"), 0.004));
    // Not a number takes the format's own two decimals, like zero does.
    const QString nan = formatEur(QStringLiteral("en"), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.section(u'.', 1).size(), 2) << nan.toStdString();
}

using lumaroq::test::ZoneGuard;

TEST(FormatHelpersTest, DateTimeIsTheLocalShortDateAndHourAndMinute)
{
    ZoneGuard zone("Europe/Berlin");
    const QDateTime instant(QDate(2025, 3, 1), QTime(14, 5, 59), QTimeZone::utc());
    struct Case {
        const char *locale;
        QString expected;
    };
    const QLocale en(QStringLiteral("en"));
    const Case cases[] = {
        // 15:05 in Berlin, seconds dropped; 12-hour where the locale writes it so.
        {"en", en.toString(QDate(2025, 3, 1), QLocale::ShortFormat) + u' ' + en.toString(QTime(15, 5), QLocale::ShortFormat)},
        {"de", QStringLiteral("01.03.25 15:05")},
        {"fi", QStringLiteral("1.3.2025 15.05")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(formatDateTime(QLocale(QString::fromLatin1(c.locale)), instant), c.expected);
    }
    EXPECT_TRUE(formatDateTime(en, instant).contains(QLatin1String("3:05")));
    EXPECT_FALSE(formatDateTime(en, instant).contains(QLatin1String("59")));
    EXPECT_EQ(formatDateTime(AppStrings(QStringLiteral("de")), instant), QStringLiteral("01.03.25 15:05"));
}
