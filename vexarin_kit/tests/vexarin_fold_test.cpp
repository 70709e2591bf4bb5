#include "vexarin_kit/fold/vexarin_fold.h"

#include "testing/async_test.h"

#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

namespace {

ReservedRegion region(ReservedRegionKind kind, QRectF rect, bool active = true)
{
    return {kind, rect, active};
}

PlicoraData folding(HingeStatus status, QList<ReservedRegion> regions)
{
    PlicoraData data;
    data.capabilities.supportLevel = PlicoraSupportLevel::available;
    data.capabilities.isPlicora = true;
    data.status = status;
    data.regions = std::move(regions);
    return data;
}

const QRectF hingeRect(490, 0, 20, 1000);
const QRectF cameraRect(10, 10, 30, 30);

TEST(VexarinFoldTest, PostureHingeAndCameras)
{
    struct Case {
        const char *why;
        PlicoraData data;
        VexarinFoldInfo expected;
    };
    const auto division = region(ReservedRegionKind::division, hingeRect);
    const auto camera = region(ReservedRegionKind::occlusion, cameraRect);
    const auto offCamera = region(ReservedRegionKind::occlusion, QRectF(50, 50, 10, 10), false);
    PlicoraData notFolding = folding(HingeStatus::partiallyOpen, {division, camera});
    notFolding.capabilities.isPlicora = false;
    const Case cases[] = {
        {"half open: a book with its hinge", folding(HingeStatus::partiallyOpen, {division}),
         {VexarinFoldPosture::book, hingeRect, {}}},
        {"a division of width 0 is no hinge",
         folding(HingeStatus::partiallyOpen, {region(ReservedRegionKind::division, QRectF(500, 0, 0, 1000))}),
         {VexarinFoldPosture::book, std::nullopt, {}}},
        {"the first usable division is the hinge, also when inactive",
         folding(HingeStatus::partiallyOpen,
                 {region(ReservedRegionKind::division, QRectF(0, 0, 0, 0)),
                  region(ReservedRegionKind::division, hingeRect, false)}),
         {VexarinFoldPosture::book, hingeRect, {}}},
        {"flat: no hinge", folding(HingeStatus::fullyOpen, {division}), {VexarinFoldPosture::flat, std::nullopt, {}}},
        {"closed: the active camera still counts, the inactive never",
         folding(HingeStatus::closed, {division, offCamera, camera}),
         {VexarinFoldPosture::closed, std::nullopt, {cameraRect}}},
        {"an unknown status", folding(HingeStatus::unknown, {camera}),
         {VexarinFoldPosture::unsupported, std::nullopt, {cameraRect}}},
        {"a device that does not fold reports nothing", notFolding, VexarinFoldInfo::unsupported()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        DuoMediaQuery query;
        query.setData(c.data);
        EXPECT_EQ(VexarinFold::of(&query), c.expected) << VexarinFold::of(&query).toString().toStdString();
    }
    EXPECT_EQ(VexarinFold::of(nullptr), VexarinFoldInfo::unsupported());
}

TEST(VexarinFoldTest, InfoEqualityHashAndText)
{
    const VexarinFoldInfo book{VexarinFoldPosture::book, hingeRect, {cameraRect}};
    VexarinFoldInfo same = book;
    VexarinFoldInfo flat = book;
    flat.posture = VexarinFoldPosture::flat;
    VexarinFoldInfo noCamera = book;
    noCamera.cameras.clear();
    EXPECT_EQ(book, same);
    EXPECT_EQ(qHash(book), qHash(same));
    EXPECT_NE(book, flat);
    EXPECT_NE(book, noCamera);
    EXPECT_EQ(QSet<VexarinFoldInfo>({book, same, flat, noCamera}).size(), 3);
    EXPECT_EQ(book.toString(), QStringLiteral("VexarinFoldInfo(book, hinge: (490, 0, 510, 1000), cameras: 1)"));
    EXPECT_EQ(VexarinFoldInfo::unsupported().toString(),
              QStringLiteral("VexarinFoldInfo(unsupported, hinge: none, cameras: 0)"));
}

TEST(VexarinFoldTest, WatchersHearStatusAndRegionsOnlyOfAFoldingDevice)
{
    DuoMediaQuery query;
    int calls = 0;
    VexarinFold::watch(&query, &query, [&] { ++calls; });

    PlicoraData data;   // does not fold
    data.status = HingeStatus::closed;
    query.setData(data);
    EXPECT_EQ(calls, 0);
    data.capabilities.isPlicora = true;
    query.setData(data);
    EXPECT_EQ(calls, 1);
    data.status = HingeStatus::partiallyOpen;
    query.setData(data);
    EXPECT_EQ(calls, 2);
    data.angle = 120;   // not read by of()
    query.setData(data);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(VexarinFold::watch(nullptr, &query, [] {}));
}

TEST(VexarinFoldTest, WrapsTheRootInAProviderThatReportsNothingHere)
{
    PlicoraPlatform::setInstance(nullptr);   // the process's own channels: nothing answers them
    auto *root = new QLabel(QStringLiteral("root"));
    VexarinFold fold(root);
    fold.resize(800, 600);
    fold.show();
    lumaroq::test::spin(std::chrono::milliseconds(30));
    EXPECT_EQ(fold.child(), root);
    EXPECT_EQ(fold.provider()->bridgeMode(), DisplayFeatureBridgeMode::none);
    EXPECT_EQ(VexarinFold::of(fold.query()), VexarinFoldInfo::unsupported());
    EXPECT_EQ(root->size(), fold.size());
    fold.setBridge(VexarinFoldBridge::full);
    EXPECT_EQ(fold.provider()->bridgeMode(), DisplayFeatureBridgeMode::full);
}

} // namespace
