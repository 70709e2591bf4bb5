#include "vexarin_ai/features/chat/message/read_aloud_controller.h"

#include "vexarin_ai/features/chat/message/system_speaker.h"
#include "vexarin_kit/api/vexarin_shared_future.h"
#include "testing/async_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace lumaroq {
namespace {

// A speaker whose utterances end when the test says so; stop ends nothing by itself, so that a
// test can let an utterance's end arrive late.
struct FakeSpeaker : Speaker {
    struct Utterance {
        QString text;
        VexarinSharedFuture<void> end = VexarinSharedFuture<void>::pending();
    };
    std::vector<std::shared_ptr<Utterance>> utterances;
    int stops = 0;
    bool failSpeak = false;
    bool failStop = false;
    // When set, stop waits for it.
    std::optional<VexarinSharedFuture<void>> stopGate;

    QCoro::Task<> speak(QString text) override
    {
        if (failSpeak)
            throw std::runtime_error("no voice");
        auto u = std::make_shared<Utterance>();
        u->text = text;
        utterances.push_back(u);
        co_await u->end;
    }
    QCoro::Task<> stop() override
    {
        ++stops;
        if (failStop)
            throw std::runtime_error("stuck");
        if (stopGate) {
            const auto gate = *stopGate;
            co_await gate;
        }
    }
};

// Collects what the read-aloud category writes to the log.
class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (QByteArray(context.category) == "lumaroq.chat.readaloud")
                s_lines.append(text);
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class ReadAloudControllerTest : public ::testing::Test {
protected:
    ReadAloudControllerTest()
    {
        auto owned = std::make_unique<FakeSpeaker>();
        speaker = owned.get();
        controller = std::make_unique<ReadAloudController>(std::move(owned));
        QObject::connect(controller.get(), &ReadAloudController::changed, [this] { ++changes; });
    }

    FakeSpeaker *speaker = nullptr;
    std::unique_ptr<ReadAloudController> controller;
    int changes = 0;
};

TEST_F(ReadAloudControllerTest, TheSameAnswerAgainStopsItAndItsLateEndChangesNothing)
{
    controller->toggle("a", "Hello **there**");
    ASSERT_EQ(speaker->utterances.size(), 1u);
    EXPECT_EQ(speaker->utterances[0]->text, "Hello there");
    EXPECT_TRUE(controller->isSpeaking("a"));
    EXPECT_EQ(changes, 1);

    test::await(controller->toggle("a", "Hello **there**"));
    EXPECT_FALSE(controller->speakingId());
    EXPECT_EQ(speaker->stops, 1);
    EXPECT_EQ(speaker->utterances.size(), 1u) << "nothing new is said";

    controller->toggle("b", "Other");
    speaker->utterances[0]->end.complete(); // a's utterance ends only now
    EXPECT_TRUE(controller->isSpeaking("b"));
    speaker->utterances[1]->end.complete();
    EXPECT_FALSE(controller->speakingId()) << "the end of b's own utterance silences it";
}

TEST_F(ReadAloudControllerTest, AnotherAnswerStopsTheFirstAndOnlyOneIsSpeaking)
{
    controller->toggle("a", "First answer");
    controller->toggle("b", "Second answer");
    EXPECT_EQ(speaker->stops, 1);
    ASSERT_EQ(speaker->utterances.size(), 2u);
    EXPECT_EQ(speaker->utterances[1]->text, "Second answer");
    EXPECT_TRUE(controller->isSpeaking("b"));
    EXPECT_FALSE(controller->isSpeaking("a"));

    speaker->utterances[0]->end.complete();
    EXPECT_TRUE(controller->isSpeaking("b")) << "a's late end leaves b alone";
}

TEST_F(ReadAloudControllerTest, AStopWhileTheFirstIsBeingSilencedHasTheLastWord)
{
    controller->toggle("a", "First answer");
    const auto gate = VexarinSharedFuture<void>::pending();
    speaker->stopGate = gate;
    controller->toggle("b", "Second answer");
    EXPECT_TRUE(controller->isSpeaking("a")) << "b waits for a to be silenced";
    controller->stop();
    gate.complete();
    EXPECT_FALSE(controller->speakingId());
    EXPECT_EQ(speaker->utterances.size(), 1u) << "b is not read after the user stopped";
}

TEST_F(ReadAloudControllerTest, NothingToSayChangesNothing)
{
    for (const char *markdown : {"```\nprint(1)\n```", "![chart](https://example.org/c.png)", "  \n"}) {
        SCOPED_TRACE(markdown);
        test::await(controller->toggle("a", markdown));
        EXPECT_FALSE(controller->speakingId());
        EXPECT_TRUE(speaker->utterances.empty());
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(ReadAloudControllerTest, FailuresGoOnlyToTheLog)
{
    LogCapture log;
    speaker->failSpeak = true;
    int changesSeen = 0;
    std::optional<bool> speakingDuring;
    QObject::connect(controller.get(), &ReadAloudController::changed, [&] {
        if (++changesSeen == 1)
            speakingDuring = controller->isSpeaking("a");
    });
    test::await(controller->toggle("a", "Hello"));
    EXPECT_EQ(speakingDuring, std::optional<bool>(true)) << "shown as reading until the request failed";
    EXPECT_FALSE(controller->speakingId()) << "then silent again at once";
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines()[0], "read aloud: no voice");

    speaker->failSpeak = false;
    speaker->failStop = true;
    controller->toggle("a", "Hello");
    test::await(controller->stop());
    EXPECT_FALSE(controller->speakingId());
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[1], "read aloud: stuck");
}

TEST_F(ReadAloudControllerTest, StopForSilencesOnlyTheListedMessages)
{
    test::await(controller->stopFor({"a"}));
    EXPECT_EQ(speaker->stops, 0) << "nothing is read";
    controller->toggle("a", "Hello");
    test::await(controller->stopFor({"x", "y"}));
    EXPECT_TRUE(controller->isSpeaking("a"));
    test::await(controller->stopFor({"x", "a"}));
    EXPECT_FALSE(controller->speakingId());
    EXPECT_EQ(speaker->stops, 1);
}

TEST(SystemSpeakerTest, AFailedEngineIsMadeAgainAtTheNextCall)
{
    int made = 0;
    SystemSpeakerOptions options;
    options.makeEngine = [&made]() -> std::unique_ptr<SpeechEngine> {
        ++made;
        return nullptr;
    };
    LogCapture log;
    ReadAloudController controller(std::make_unique<SystemSpeaker>(options));
    test::await(controller.toggle("a", "Hello"));
    EXPECT_FALSE(controller.speakingId());
    test::await(controller.toggle("a", "Hello"));
    EXPECT_EQ(made, 2) << "a creation that failed is tried again";
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith("read aloud: ")) << log.lines()[0].toStdString();
}

} // namespace
} // namespace lumaroq
