#include "plicora/plicora_provider.h"

#include "fake_posture_channels.h"

#include "testing/async_test.h"

#include <QGuiApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace plicora_test;
using lumaroq::test::spin;
using lumaroq::test::spinUntil;

namespace {

void resume()
{
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
}

// A provider around a plain child, shown at a known size.
struct Shown {
    PlicoraProvider provider;
    explicit Shown(DisplayFeatureBridgeMode mode = DisplayFeatureBridgeMode::none)
        : provider(new QLabel(QStringLiteral("app")), mode)
    {
        provider.resize(800, 600);
        provider.show();
    }
};

TEST(PlicoraProviderTest, WithNothingAnsweringItStaysUnsupportedAndQuiet)
{
    // The process's own platform: nothing on this system answers the posture channels.
    PlicoraPlatform::setInstance(nullptr);
    Shown shown;
    int rebuilt = 0;
    QObject::connect(shown.provider.query(), &DuoMediaQuery::changed, [&](PlicoraAspects) { ++rebuilt; });
    spin(std::chrono::milliseconds(50));
    EXPECT_EQ(shown.provider.data(), PlicoraData::unsupported());
    EXPECT_FALSE(shown.provider.isListeningToEvents());
    EXPECT_FALSE(shown.provider.isListeningToResume());
    EXPECT_TRUE(shown.provider.displayFeatures().isEmpty());
    EXPECT_EQ(rebuilt, 0);
}

TEST(PlicoraProviderTest, AnUnsupportedPlatformIsReadAgainOnlyWhenTheWindowResizes)
{
    FakePostureChannels channels;
    channels.answer(QVariant());
    ScopedPlicoraPlatform scoped(channels.platform());
    Shown shown;
    int rebuilt = 0;
    QObject::connect(shown.provider.query(), &DuoMediaQuery::changed, [&](PlicoraAspects) { ++rebuilt; });
    ASSERT_TRUE(spinUntil([&] { return channels.reads() == 1; }));
    spin(std::chrono::milliseconds(20));

    resume();
    shown.provider.resize(900, 600);
    ASSERT_TRUE(spinUntil([&] { return channels.reads() == 2; }));
    shown.provider.resize(900, 700);
    ASSERT_TRUE(spinUntil([&] { return channels.reads() == 3; }));
    spin(std::chrono::milliseconds(20));
    EXPECT_EQ(channels.reads(), 3) << "resuming reads nothing while unsupported";
    EXPECT_EQ(rebuilt, 0) << "an equal snapshot rebuilds nobody";
    EXPECT_FALSE(shown.provider.isListeningToEvents());
}

TEST(PlicoraProviderTest, AFoldingDeviceIsFollowedThroughEventsAndResume)
{
    FakePostureChannels channels;
    channels.answer(foldingSnapshot("closed"));
    channels.serveEvents();
    ScopedPlicoraPlatform scoped(channels.platform());
    Shown shown;
    ASSERT_TRUE(spinUntil([&] { return channels.producer().sink.has_value(); }));
    EXPECT_EQ(shown.provider.data().status, HingeStatus::closed);
    EXPECT_TRUE(shown.provider.isListeningToEvents());
    EXPECT_TRUE(shown.provider.isListeningToResume());

    int statusChanges = 0;
    shown.provider.query()->watch({PlicoraAspect::status}, &shown.provider, [&] { ++statusChanges; });
    channels.producer().sink->send(foldingSnapshot("partiallyOpen"));
    ASSERT_TRUE(spinUntil([&] { return statusChanges == 1; }));
    EXPECT_EQ(DuoMediaQuery::statusOf(shown.provider.query()), HingeStatus::partiallyOpen);

    const int reads = channels.reads();
    channels.answer(foldingSnapshot("fullyOpen"));
    resume();
    ASSERT_TRUE(spinUntil([&] { return statusChanges == 2; }));
    EXPECT_EQ(channels.reads(), reads + 1);
    EXPECT_EQ(shown.provider.data().status, HingeStatus::fullyOpen);
}

TEST(PlicoraProviderTest, AvailableButNotFoldingListensToAnEndedSourceAndStillRefreshes)
{
    FakePostureChannels channels;
    channels.answer(QVariantMap{{"supportLevel", "available"}, {"isPlicora", false}});
    channels.serveEvents();
    auto platform = channels.platform();
    ScopedPlicoraPlatform scoped(platform);
    Shown shown;
    ASSERT_TRUE(spinUntil([&] { return shown.provider.isListeningToEvents() && platform->events().isClosed(); }));
    spin(std::chrono::milliseconds(20));
    EXPECT_EQ(channels.producer().listens, 0);
    EXPECT_TRUE(shown.provider.isListeningToResume());

    const int reads = channels.reads();
    resume();
    ASSERT_TRUE(spinUntil([&] { return channels.reads() == reads + 1; }));
    shown.provider.resize(700, 600);
    ASSERT_TRUE(spinUntil([&] { return channels.reads() == reads + 2; }));
}

TEST(PlicoraProviderTest, AFailedFirstReadSubscribesToNothing)
{
    FakePostureChannels channels;
    channels.answer(QVariantMap{{"supportLevel", "available"}, {"isPlicora", true}, {"angleDegrees", "90"}});
    channels.serveEvents();
    ScopedPlicoraPlatform scoped(channels.platform());
    Shown shown;
    ASSERT_TRUE(spinUntil([&] { return channels.reads() == 1; }));
    spin(std::chrono::milliseconds(20));
    EXPECT_FALSE(shown.provider.isListeningToEvents());
    EXPECT_FALSE(shown.provider.isListeningToResume());
    EXPECT_EQ(shown.provider.data(), PlicoraData::unsupported());

    channels.answer(foldingSnapshot("fullyOpen"));
    shown.provider.resize(640, 480);
    ASSERT_TRUE(spinUntil([&] { return shown.provider.data().status == HingeStatus::fullyOpen; }));
    EXPECT_FALSE(shown.provider.isListeningToEvents());
}

TEST(PlicoraProviderTest, DisplayFeaturesFollowTheModeAndYieldToTheWindowSystems)
{
    FakePostureChannels channels;
    channels.answer(foldingSnapshot("partiallyOpen", {regionMap("division", 490, 0, 20, 1000),
                                                      regionMap("occlusion", 10, 10, 30, 30)}));
    ScopedPlicoraPlatform scoped(channels.platform());
    Shown shown(DisplayFeatureBridgeMode::full);
    ASSERT_TRUE(spinUntil([&] { return !shown.provider.displayFeatures().isEmpty(); }));
    ASSERT_EQ(shown.provider.displayFeatures().size(), 2);
    EXPECT_EQ(shown.provider.displayFeatures()[0].type, PlicoraDisplayFeature::Type::cutout);
    EXPECT_EQ(shown.provider.data().displayFeatures, shown.provider.displayFeatures());

    shown.provider.setBridgeMode(DisplayFeatureBridgeMode::cutoutsOnly);
    EXPECT_EQ(shown.provider.displayFeatures().size(), 1);

    const PlicoraDisplayFeatures own{{QRectF(0, 0, 50, 20), PlicoraDisplayFeature::Type::cutout,
                                      PlicoraDisplayFeature::State::unknown}};
    shown.provider.setViewDisplayFeatures(own);
    EXPECT_EQ(shown.provider.displayFeatures(), own);
    EXPECT_TRUE(shown.provider.data().displayFeatures.isEmpty());
    shown.provider.setBridgeMode(DisplayFeatureBridgeMode::full);
    EXPECT_EQ(shown.provider.displayFeatures(), own) << "whatever its mode";
}

} // namespace
