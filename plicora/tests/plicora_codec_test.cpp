#include "plicora/plicora_codec.h"
#include "plicora/plicora_format_error.h"

#include "fake_posture_channels.h"

#include <gtest/gtest.h>

using namespace plicora_test;

TEST(PlicoraCodecTest, NoneGivesTheUnsupportedSnapshot)
{
    EXPECT_EQ(PlicoraCodec::decodeSnapshot(QVariant()), PlicoraData::unsupported());
    EXPECT_EQ(PlicoraCodec::decodeSnapshot(QVariant::fromValue(nullptr)), PlicoraData::unsupported());
    const PlicoraData &none = PlicoraData::unsupported();
    EXPECT_EQ(none.capabilities.supportLevel, PlicoraSupportLevel::unsupported);
    EXPECT_EQ(none.capabilities.strategy, QStringLiteral("none"));
    EXPECT_EQ(none.status, HingeStatus::unknown);
    EXPECT_FALSE(none.angle.has_value());
    EXPECT_EQ(none.horizontalSizeClass, SizeClass::unspecified);
}

TEST(PlicoraCodecTest, ReadsAFullSnapshot)
{
    QVariantMap map = foldingSnapshot("partiallyOpen",
                                      {regionMap("division", 490, 0, 20, 1000), QVariant(5),
                                       regionMap("occlusion", 10, 10, 30, 30, false)},
                                      90);
    map.insert("strategy", "sensor");
    map.insert("angleUnitVerified", true);
    map.insert("horizontalSizeClass", "regular");
    map.insert("verticalSizeClass", "compact");
    const PlicoraData data = PlicoraCodec::decodeSnapshot(map);

    EXPECT_EQ(data.capabilities.toString(),
              QStringLiteral("PlicoraCapabilities(available, isPlicora: true, hingeApi: true, regionApi: true, "
                             "angleVerified: true, strategy: sensor)"));
    EXPECT_EQ(data.status, HingeStatus::partiallyOpen);
    ASSERT_TRUE(data.angle.has_value());
    EXPECT_DOUBLE_EQ(*data.angle, 90.0);
    ASSERT_EQ(data.regions.size(), 2) << "an element that is not a map is skipped";
    EXPECT_EQ(data.regions[0].rect, QRectF(QPointF(490, 0), QPointF(510, 1000)));
    EXPECT_EQ(data.regions[0].toString(), QStringLiteral("ReservedRegion(division, (490, 0, 510, 1000), active: true)"));
    EXPECT_EQ(data.regions[1].kind, ReservedRegionKind::occlusion);
    EXPECT_FALSE(data.regions[1].active);
    EXPECT_EQ(data.horizontalSizeClass, SizeClass::regular);
    EXPECT_EQ(data.verticalSizeClass, SizeClass::compact);
    EXPECT_TRUE(data.displayFeatures.isEmpty());
    EXPECT_EQ(data.toString(), QStringLiteral("PlicoraData(partiallyOpen, angle: 90°, regions: 2, features: 0)"));
}

TEST(PlicoraCodecTest, UnknownWordsAndWrongKindsFallBack)
{
    struct Case {
        const char *why;
        QVariantMap map;
        std::function<void(const PlicoraData &)> check;
    };
    const Case cases[] = {
        {"a support level that is no word of ours", {{"supportLevel", "folding"}},
         [](const PlicoraData &d) { EXPECT_EQ(d.capabilities.supportLevel, PlicoraSupportLevel::unknown); }},
        {"a missing support level", {},
         [](const PlicoraData &d) { EXPECT_EQ(d.capabilities.supportLevel, PlicoraSupportLevel::unknown); }},
        {"a support level that is not a text", {{"supportLevel", 2}},
         [](const PlicoraData &d) { EXPECT_EQ(d.capabilities.supportLevel, PlicoraSupportLevel::unknown); }},
        {"flags that are not flags", {{"isPlicora", "true"}, {"hingeApiPresent", 1}},
         [](const PlicoraData &d) { EXPECT_FALSE(d.capabilities.isPlicora || d.capabilities.hingeApiPresent); }},
        {"an unknown status and size class", {{"status", "open"}, {"horizontalSizeClass", 1}},
         [](const PlicoraData &d) {
             EXPECT_EQ(d.status, HingeStatus::unknown);
             EXPECT_EQ(d.horizontalSizeClass, SizeClass::unspecified);
         }},
        {"a fractional angle, and a null strategy", {{"angleDegrees", 90.25}, {"strategy", QVariant::fromValue(nullptr)}},
         [](const PlicoraData &d) {
             EXPECT_DOUBLE_EQ(d.angle.value_or(0), 90.25);
             EXPECT_EQ(d.capabilities.strategy, QStringLiteral("none"));
         }},
        {"regions that are not a list", {{"regions", QVariantMap{}}},
         [](const PlicoraData &d) { EXPECT_TRUE(d.regions.isEmpty()); }},
        {"a region without height is skipped, its unknown kind and missing flag fall back",
         {{"regions", QVariantList{QVariantMap{{"left", 0}, {"top", 0}, {"width", 5}},
                                   QVariantMap{{"left", 0}, {"top", 0}, {"width", 5}, {"height", 5}, {"kind", "notch"}}}}},
         [](const PlicoraData &d) {
             ASSERT_EQ(d.regions.size(), 1);
             EXPECT_EQ(d.regions[0].kind, ReservedRegionKind::unknown);
             EXPECT_FALSE(d.regions[0].active);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        c.check(PlicoraCodec::decodeSnapshot(c.map));
    }
}

TEST(PlicoraCodecTest, WrongKindsWhereNoGuessIsSafeFailTheWholeRead)
{
    QVariantMap textHeight = regionMap("division", 0, 0, 20, 1000);
    textHeight.insert("height", "1000");
    const QVariant cases[] = {
        QVariantMap{{"strategy", 3}},
        QVariantMap{{"angleDegrees", "90"}},
        QVariantMap{{"angleDegrees", true}},
        QVariantMap{{"regions", QVariantList{textHeight}}},
        QVariant(QStringLiteral("not a map")),
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toString().toStdString());
        EXPECT_THROW(PlicoraCodec::decodeSnapshot(c), PlicoraFormatError);
    }
}
