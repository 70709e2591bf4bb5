#include "plicora/method_channel_plicora.h"
#include "plicora/plicora_format_error.h"

#include "fake_posture_channels.h"

#include "testing/async_test.h"

#include <gtest/gtest.h>

using namespace plicora_test;
using lumaroq::test::await;
using lumaroq::test::spin;
using lumaroq::test::spinUntil;

namespace {

QStringList &warnings()
{
    static QStringList list;
    return list;
}

// Collects the package's warnings, so that a test sees what reached the error reporting.
class WarningCapture {
public:
    WarningCapture()
    {
        warnings().clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings() << text;
        });
    }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous = nullptr;
};

// Everything one listener of the event source heard.
struct Heard {
    QList<PlicoraData> snapshots;
    int done = 0;
    std::unique_ptr<PlicoraEventSource::Subscription> subscription;

    void listen(PlicoraEventSource &source)
    {
        subscription = source.listen([this](const PlicoraData &d) { snapshots << d; }, [this] { ++done; });
    }
};

TEST(MethodChannelPlicoraTest, WithoutAHandlerEveryReadIsUnsupportedAndNoEventsAreListenedTo)
{
    FakePostureChannels channels;   // no handler registered on either channel
    auto platform = channels.platform();
    EXPECT_EQ(await(platform->getSnapshot()), PlicoraData::unsupported());

    Heard heard;
    heard.listen(platform->events());
    ASSERT_TRUE(spinUntil([&] { return heard.done == 1; }));
    EXPECT_TRUE(heard.snapshots.isEmpty());
    EXPECT_FALSE(platform->isListeningToChannel());
    EXPECT_EQ(&platform->events(), &platform->events());

    // A closed source stays closed: a later listener is told the end.
    Heard late;
    late.listen(platform->events());
    ASSERT_TRUE(spinUntil([&] { return late.done == 1; }));
}

TEST(MethodChannelPlicoraTest, PlatformFailuresAreUnsupportedButBadSnapshotsFail)
{
    FakePostureChannels channels;
    auto platform = channels.platform();
    channels.answer([] { return ChannelReply::error(QStringLiteral("UNAVAILABLE"), QStringLiteral("no sensor")); });
    EXPECT_EQ(await(platform->getSnapshot()), PlicoraData::unsupported());
    channels.answer([] { return ChannelReply::notImplemented(); });
    EXPECT_EQ(await(platform->getSnapshot()), PlicoraData::unsupported());
    channels.answer(QVariant());
    EXPECT_EQ(await(platform->getSnapshot()), PlicoraData::unsupported());
    channels.answer(QVariantMap{{"angleDegrees", "90"}});
    EXPECT_THROW(await(platform->getSnapshot()), PlicoraFormatError);
    channels.answer(foldingSnapshot("fullyOpen"));
    EXPECT_EQ(await(platform->getSnapshot()).status, HingeStatus::fullyOpen);
}

TEST(MethodChannelPlicoraTest, AFoldingDeviceStreamsItsSnapshots)
{
    WarningCapture capture;
    FakePostureChannels channels;
    channels.answer(foldingSnapshot("closed"));
    channels.serveEvents();
    auto platform = channels.platform();

    Heard first, second;
    first.listen(platform->events());
    second.listen(platform->events());
    ASSERT_TRUE(spinUntil([&] { return channels.producer().sink.has_value(); }));
    EXPECT_EQ(channels.reads(), 1) << "one read for the source, not one per listener";
    ASSERT_EQ(first.snapshots.size(), 1);
    EXPECT_EQ(first.snapshots[0].status, HingeStatus::closed);

    const EventSink sink = *channels.producer().sink;
    sink.send(foldingSnapshot("partiallyOpen"));
    sink.send(QStringLiteral("not a map"));                 // ignored
    sink.send(QVariantMap{{"strategy", 1}});                // malformed: dropped, the source goes on
    sink.error(QStringLiteral("SENSOR"), QStringLiteral("lost"));
    sink.send(foldingSnapshot("fullyOpen"));
    ASSERT_TRUE(spinUntil([&] { return first.snapshots.size() == 3; }));
    EXPECT_EQ(first.snapshots[1].status, HingeStatus::partiallyOpen);
    EXPECT_EQ(first.snapshots[2].status, HingeStatus::fullyOpen);
    EXPECT_EQ(second.snapshots.size(), 3);
    EXPECT_TRUE(warnings().filter(QStringLiteral("while receiving hinge events")).size() == 1) << warnings().join('\n').toStdString();

    sink.end();
    ASSERT_TRUE(spinUntil([&] { return first.done == 1 && second.done == 1; }));
    EXPECT_FALSE(platform->isListeningToChannel());
    EXPECT_TRUE(platform->events().isClosed());
}

TEST(MethodChannelPlicoraTest, TheLastListenerLeavingCancelsAndTheNextStartsAgain)
{
    FakePostureChannels channels;
    channels.answer(foldingSnapshot("closed"));
    channels.serveEvents();
    auto platform = channels.platform();

    Heard heard;
    heard.listen(platform->events());
    ASSERT_TRUE(spinUntil([&] { return channels.producer().sink.has_value(); }));
    heard.subscription.reset();
    ASSERT_TRUE(spinUntil([&] { return channels.producer().cancels == 1; }));
    EXPECT_FALSE(platform->isListeningToChannel());

    heard.listen(platform->events());
    ASSERT_TRUE(spinUntil([&] { return channels.producer().listens == 2; }));
    EXPECT_EQ(channels.reads(), 2);
    EXPECT_EQ(heard.snapshots.size(), 2);

    // Leaving while the first read is on its way subscribes nothing.
    heard.subscription.reset();
    ASSERT_TRUE(spinUntil([&] { return channels.producer().cancels == 2; }));
    heard.listen(platform->events());
    heard.subscription.reset();
    ASSERT_TRUE(spinUntil([&] { return channels.reads() == 3; }));
    spin(std::chrono::milliseconds(30));
    EXPECT_EQ(channels.producer().listens, 2);
    EXPECT_FALSE(platform->isListeningToChannel());
}

TEST(MethodChannelPlicoraTest, WhichFirstSnapshotsOpenTheEventChannel)
{
    struct Case {
        const char *why;
        QVariantMap snapshot;
        bool listens;
    };
    const Case cases[] = {
        {"available but not folding: the source ends without emitting",
         {{"supportLevel", "available"}, {"isPlicora", false}}, false},
        {"an unknown support level is followed", {{"supportLevel", "new"}}, true},
        {"a folding device is followed", foldingSnapshot("closed"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        FakePostureChannels channels;
        channels.answer(c.snapshot);
        channels.serveEvents();
        auto platform = channels.platform();
        Heard heard;
        heard.listen(platform->events());
        if (c.listens) {
            ASSERT_TRUE(spinUntil([&] { return channels.producer().sink.has_value(); }));
            EXPECT_EQ(heard.snapshots.size(), 1);
        } else {
            ASSERT_TRUE(spinUntil([&] { return heard.done == 1; }));
            EXPECT_TRUE(heard.snapshots.isEmpty());
            EXPECT_EQ(channels.producer().listens, 0);
        }
    }
}

} // namespace
