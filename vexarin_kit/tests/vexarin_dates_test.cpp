#include "vexarin_kit/format/vexarin_dates.h"

#include <gtest/gtest.h>

TEST(VexarinDatesTest, ParsesDaysAndMoments)
{
    const QDateTime midnight(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime tenUtc(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    struct Case { const char *text; std::optional<QDateTime> expected; };
    const Case cases[] = {
        {"2025-03-01", midnight},
        {"2025-02-30", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"  2025-03-01 10:00:00  ", QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::LocalTime)},
        {"2025-03-01T10:00:00Z", tenUtc.toLocalTime()},
        {"2025-03-01T10:00:00z", tenUtc.toLocalTime()},
        {"2025-03-01T12:00:00+0200", tenUtc.toLocalTime()},
        {"2025-03-01T12:00:00+02:00", tenUtc.toLocalTime()},
        {"2025-03-01T12:00:00+02", tenUtc.toLocalTime()},
        {"2025-03-01T10:00:00.000000Z", tenUtc.toLocalTime()},
        {"2025-03-01T10:00:00.250Z", tenUtc.addMSecs(250).toLocalTime()},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2025-03-01T25:00:00Z", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = VexarinDates::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
            EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
        }
    }
}
