#include "plicora/duo_media_query.h"

#include <gtest/gtest.h>

namespace {

PlicoraData withAngle(std::optional<double> angle)
{
    PlicoraData data;
    data.capabilities.isPlicora = true;
    data.angle = angle;
    return data;
}

TEST(DuoMediaQueryTest, ReadersFallBackWithoutAQuery)
{
    EXPECT_FALSE(DuoMediaQuery::isPlicoraOf(nullptr));
    EXPECT_EQ(DuoMediaQuery::statusOf(nullptr), HingeStatus::unknown);
    EXPECT_TRUE(DuoMediaQuery::regionsOf(nullptr).isEmpty());

    DuoMediaQuery query;
    PlicoraData data = withAngle(std::nullopt);
    data.status = HingeStatus::closed;
    data.regions = {{ReservedRegionKind::division, QRectF(0, 0, 10, 10), true}};
    query.setData(data);
    EXPECT_TRUE(DuoMediaQuery::isPlicoraOf(&query));
    EXPECT_EQ(DuoMediaQuery::statusOf(&query), HingeStatus::closed);
    EXPECT_EQ(DuoMediaQuery::regionsOf(&query), data.regions);
}

TEST(DuoMediaQueryTest, AngleChangesBeyondHalfADegreeOnly)
{
    struct Case {
        const char *why;
        std::optional<double> from, to;
        bool notifies;
    };
    const Case cases[] = {
        {"exactly half a degree", 90.25, 90.75, false},
        {"more than half a degree", 90.25, 90.875, true},
        {"from none to 0", std::nullopt, 0.0, true},
        {"from 0 to none", 0.0, std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        DuoMediaQuery query;
        query.setData(withAngle(c.from));
        int angleChanges = 0;
        int changes = 0;
        query.watch({PlicoraAspect::angle}, &query, [&] { ++angleChanges; });
        QObject::connect(&query, &DuoMediaQuery::changed, [&](PlicoraAspects) { ++changes; });
        query.setData(withAngle(c.to));
        EXPECT_EQ(angleChanges, c.notifies ? 1 : 0);
        EXPECT_EQ(changes, 1) << "the snapshot differs in every case";
    }
}

TEST(DuoMediaQueryTest, DependentsHearOnlyTheirAspects)
{
    DuoMediaQuery query;
    int status = 0, regions = 0, capabilities = 0, any = 0;
    query.watch({PlicoraAspect::status}, &query, [&] { ++status; });
    query.watch({PlicoraAspect::regions}, &query, [&] { ++regions; });
    query.watch({PlicoraAspect::capabilities}, &query, [&] { ++capabilities; });
    QObject::connect(&query, &DuoMediaQuery::changed, [&](PlicoraAspects) { ++any; });

    query.setData(PlicoraData::unsupported());
    EXPECT_EQ(any, 0) << "an equal snapshot tells nobody";

    PlicoraData data;
    data.status = HingeStatus::fullyOpen;
    query.setData(data);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(regions + capabilities, 0);

    data.regions = {{ReservedRegionKind::occlusion, QRectF(0, 0, 5, 5), true}};
    data.horizontalSizeClass = SizeClass::compact;
    query.setData(data);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(regions, 1);
    EXPECT_EQ(capabilities, 0);
    EXPECT_EQ(any, 2);
}

} // namespace
