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

TEST(VexarinDatesTest, AnEndThatIsNoZoneIsNeverReadAsAnOffset)
{
    const QDateTime tenLocal(QDate(2025, 3, 1), QTime(10, 0), Qt::LocalTime);
    const QDateTime tenUtc(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    struct Case { const char *why; const char *text; std::optional<QDateTime> expected; };
    const Case cases[] = {
        {"one digit after a plus", "2025-03-01T10:00:00+2", std::nullopt},
        {"one digit after a minus", "2025-03-01T10:00:00-5", std::nullopt},
        {"a lone zero", "2025-03-01T10:00:00+0", std::nullopt},
        {"one minute digit after the colon", "2025-03-01T10:00:00+02:0", std::nullopt},
        {"three digits", "2025-03-01T10:00:00+123", std::nullopt},
        {"five digits", "2025-03-01T10:00:00+12345", std::nullopt},
        {"a zone before the zone", "2025-03-01T10:00:00+05+02:00", std::nullopt},
        {"a Z before an offset", "2025-03-01T10:00:00Z+02", std::nullopt},
        {"an offset before a Z", "2025-03-01T10:00:00+02Z", std::nullopt},
        {"a local moment without seconds", "2025-03-01T10:00", tenLocal},
        {"a local moment with a blank", "2025-03-01 10:00:00", tenLocal},
        {"a whole zone after minutes", "2025-03-01T05:00-05", tenUtc.toLocalTime()},
        {"a negative zone with a colon", "2025-03-01T07:30:00-02:30", tenUtc.toLocalTime()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto parsed = VexarinDates::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.has_value(), c.expected.has_value()) << (parsed ? parsed->toString(Qt::ISODate).toStdString() : "");
        if (parsed && c.expected) {
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
        }
    }
}
