#include "plicora/display_feature_bridge.h"

#include <gtest/gtest.h>

namespace {

using Type = PlicoraDisplayFeature::Type;

const ReservedRegion division{ReservedRegionKind::division, QRectF(490, 0, 20, 1000), true};
const ReservedRegion camera{ReservedRegionKind::occlusion, QRectF(10, 10, 40, 40), true};

QList<Type> typesOf(const PlicoraDisplayFeatures &features)
{
    QList<Type> types;
    for (const auto &f : features)
        types << f.type;
    return types;
}

TEST(DisplayFeatureBridgeTest, ModesAndStatuses)
{
    struct Case {
        const char *why;
        DisplayFeatureBridgeMode mode;
        HingeStatus status;
        QList<Type> expected;
    };
    const Case cases[] = {
        {"full, half open: the cut-out first, then the fold", DisplayFeatureBridgeMode::full,
         HingeStatus::partiallyOpen, {Type::cutout, Type::fold}},
        {"full, flat: the cut-out only", DisplayFeatureBridgeMode::full, HingeStatus::fullyOpen, {Type::cutout}},
        {"full, closed: nothing", DisplayFeatureBridgeMode::full, HingeStatus::closed, {}},
        {"cut-outs only never gives folds", DisplayFeatureBridgeMode::cutoutsOnly, HingeStatus::partiallyOpen,
         {Type::cutout}},
        {"none: nothing", DisplayFeatureBridgeMode::none, HingeStatus::partiallyOpen, {}},
        {"an unknown status still gives cut-outs", DisplayFeatureBridgeMode::full, HingeStatus::unknown,
         {Type::cutout}},
    };
    // The division comes first in the platform's order; the cut-out still leads.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(typesOf(DisplayFeatureBridge::build(c.mode, {division, camera}, c.status)), c.expected);
    }

    const auto features = DisplayFeatureBridge::build(DisplayFeatureBridgeMode::full, {division, camera},
                                                      HingeStatus::partiallyOpen);
    ASSERT_EQ(features.size(), 2);
    EXPECT_EQ(features[0].bounds, camera.rect);
    EXPECT_EQ(features[0].state, PlicoraDisplayFeature::State::unknown);
    EXPECT_EQ(features[1].bounds, division.rect);
    EXPECT_EQ(features[1].state, PlicoraDisplayFeature::State::halfOpened);
}

TEST(DisplayFeatureBridgeTest, InactiveAndEmptyRegionsGiveNothing)
{
    const QList<ReservedRegion> regions{
        {ReservedRegionKind::occlusion, QRectF(0, 0, 0, 40), true},    // no width
        {ReservedRegionKind::occlusion, QRectF(0, 0, 40, 40), false},  // inactive
        {ReservedRegionKind::division, QRectF(500, 0, 0, 1000), true}, // no shorter side
        {ReservedRegionKind::division, QRectF(500, 0, 20, 1000), false},
        {ReservedRegionKind::unknown, QRectF(0, 0, 40, 40), true},
    };
    EXPECT_TRUE(DisplayFeatureBridge::build(DisplayFeatureBridgeMode::full, regions, HingeStatus::partiallyOpen).isEmpty());
}

} // namespace
