#include "vexarin_ai/features/chat/composer/voice_input_controller.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/tests/support/assistant_api_fixture.h"
#include "vexarin_ai/tests/features/chat/composer/voice_fakes.h"

#include "testing/async_test.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::FakeRecorders;

// A controller on a hand-turned clock, with hooks that keep what they were handed.
struct Voice {
    FakeRecorders recorders;
    QStringList transcripts;
    std::vector<std::exception_ptr> errors;
    QList<QPair<QByteArray, QString>> sent;
    std::function<QCoro::Task<Transcription>(QByteArray, QString)> transcribe = [this](QByteArray bytes, QString name) {
        sent.append({bytes, name});
        return heard(QStringLiteral("hello there"));
    };
    std::unique_ptr<VoiceInputController> controller;

    static QCoro::Task<Transcription> heard(QString text)
    {
        co_return Transcription {text};
    }

    Voice()
    {
        VoiceInputHooks hooks;
        hooks.transcribe = [this](QByteArray bytes, QString name) { return transcribe(bytes, name); };
        hooks.onTranscript = [this](const QString &text) { transcripts.append(text); };
        hooks.onError = [this](std::exception_ptr e) { errors.push_back(e); };
        controller = std::make_unique<VoiceInputController>(std::move(hooks), VoiceInputOptions {.tick = 0ms});
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            controller->tick();
    }
};

TEST(VoiceInputControllerTest, DropsTakesUnderFourTenthsOfASecondAndTranscribesLongerOnes)
{
    struct Case {
        const char *why;
        int ticks;
        bool transcribed;
    };
    const Case cases[] = {
        {"three ticks are too short", 3, false},
        {"four ticks are enough", 4, true},
        {"ten ticks", 10, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Voice v;
        test::await(v.controller->start());
        ASSERT_EQ(v.controller->state(), VoiceState::recording);
        EXPECT_TRUE(VoiceInputController::active().value());
        EXPECT_TRUE(v.recorders.last().started);
        v.ticks(c.ticks);
        EXPECT_EQ(v.controller->elapsed(), c.ticks * 100ms);
        test::await(v.controller->stop());
        EXPECT_EQ(v.controller->state(), VoiceState::idle);
        EXPECT_EQ(v.controller->elapsed(), 0ms);
        EXPECT_FALSE(VoiceInputController::active().value());
        EXPECT_EQ(v.sent.size(), c.transcribed ? 1 : 0);
        EXPECT_EQ(v.transcripts, c.transcribed ? QStringList {"hello there"} : QStringList {});
        if (c.transcribed) {
            EXPECT_EQ(v.sent[0].second, "voice.wav");
        }
        EXPECT_TRUE(v.errors.empty()) << "a short take ends without a message";
        EXPECT_FALSE(v.recorders.last().fileExists) << "no file is left after the take";
        EXPECT_EQ(v.recorders.last().disposals, 1);
    }
}

TEST(VoiceInputControllerTest, StopsByItselfAtSixtySeconds)
{
    Voice v;
    test::await(v.controller->start());
    v.ticks(599);
    EXPECT_EQ(v.controller->state(), VoiceState::recording);
    v.ticks(1);
    test::spinUntil([&] { return v.controller->state() == VoiceState::idle; });
    EXPECT_EQ(v.sent.size(), 1);
    EXPECT_EQ(v.transcripts, QStringList {"hello there"});
    v.ticks(5);
    EXPECT_EQ(v.controller->elapsed(), 0ms) << "the clock stopped with the take";
}

TEST(VoiceInputControllerTest, ACancelWhileThePermissionIsAskedEndsTheStartQuietly)
{
    Voice v;
    v.recorders.next->holdPermission = true;
    auto starting = v.controller->start();
    ASSERT_EQ(v.controller->state(), VoiceState::recording) << "recording shows before the permission answer";
    v.ticks(3);
    EXPECT_EQ(v.controller->elapsed(), 0ms) << "no clock while the permission is asked";
    test::await(v.controller->cancel());
    EXPECT_EQ(v.controller->state(), VoiceState::idle);
    v.recorders.last().permissionAnswer.complete();
    test::await(std::move(starting));
    EXPECT_FALSE(v.recorders.last().started) << "a cancelled take never starts recording";
    EXPECT_FALSE(v.recorders.last().fileExists);
    EXPECT_TRUE(v.errors.empty());
    EXPECT_EQ(v.controller->state(), VoiceState::idle);
}

TEST(VoiceInputControllerTest, ReportsARefusedPermissionAndARecorderThatFailsToStart)
{
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "permission refused" : "recorder failed");
        Voice v;
        v.recorders.next->permission = !refused;
        v.recorders.next->failStart = !refused;
        test::await(v.controller->start());
        EXPECT_EQ(v.controller->state(), VoiceState::idle);
        EXPECT_FALSE(VoiceInputController::active().value());
        ASSERT_EQ(v.errors.size(), 1u);
        bool denied = false;
        try {
            std::rethrow_exception(v.errors[0]);
        } catch (const VoicePermissionDenied &) {
            denied = true;
        } catch (...) {
        }
        EXPECT_EQ(denied, refused);
        EXPECT_FALSE(v.recorders.last().fileExists);
        EXPECT_GE(v.recorders.last().discards, 1);
    }
}

TEST(VoiceInputControllerTest, OperationsOutOfTheirStateDoNothing)
{
    Voice v;
    test::await(v.controller->stop());
    test::await(v.controller->cancel());
    EXPECT_TRUE(v.recorders.takes.empty());
    test::await(v.controller->start());
    test::await(v.controller->start());
    EXPECT_EQ(v.recorders.takes.size(), 1u) << "a second start while recording makes no recorder";
}

TEST(VoiceInputControllerTest, DisposingWhileTranscribingCallsNoHook)
{
    Voice v;
    auto answer = VexarinSharedFuture<Transcription>::pending();
    v.transcribe = [answer](QByteArray, QString) -> QCoro::Task<Transcription> { co_return co_await answer; };
    test::await(v.controller->start());
    v.ticks(5);
    auto stopping = v.controller->stop();
    EXPECT_EQ(v.controller->state(), VoiceState::uploading);
    v.controller->dispose();
    answer.complete(Transcription {QStringLiteral("too late")});
    test::await(std::move(stopping));
    EXPECT_TRUE(v.transcripts.isEmpty());
    EXPECT_TRUE(v.errors.empty());
    EXPECT_FALSE(v.recorders.last().fileExists);
}

TEST(VoiceInputControllerTest, DisposingWhileRecordingClearsTheApplicationWideFlag)
{
    Voice v;
    test::await(v.controller->start());
    ASSERT_TRUE(VoiceInputController::active().value());
    v.controller->dispose();
    EXPECT_FALSE(VoiceInputController::active().value());
    test::spinUntil([&] { return v.recorders.last().disposals == 1; });
    EXPECT_FALSE(v.recorders.last().fileExists);
}

TEST(VoiceInputControllerTest, EscapeCancelsOnlyARecordingTake)
{
    Voice v;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(voiceEscape(escape, *v.controller)) << "idle";
    test::await(v.controller->start());
    EXPECT_FALSE(voiceEscape(up, *v.controller));
    EXPECT_FALSE(voiceEscape(repeat, *v.controller));
    EXPECT_TRUE(voiceEscape(escape, *v.controller));
    test::spinUntil([&] { return !v.recorders.last().fileExists; });
    EXPECT_EQ(v.controller->state(), VoiceState::idle);
    EXPECT_TRUE(v.sent.isEmpty());
}

TEST(InsertTranscriptTest, PlacesTheTranscriptWithSpacesWhereWordsMeet)
{
    struct Case {
        const char *why;
        TextFieldValue value;
        const char *transcript;
        const char *text;
        int caret;
    };
    const Case cases[] = {
        {"between a word and a comma", {"Hello, there", 5, 5}, "dear friend", "Hello dear friend, there", 17},
        {"into an empty field", {"", -1, -1}, " hi ", "hi", 2},
        {"after a space no second one", {"Say ", 4, 4}, "this", "Say this", 8},
        {"before a word", {"world", 0, 0}, "hello", "hello world", 5},
        {"before a word of another script", {"мир", 0, 0}, "hello", "hello мир", 5},
        {"before a digit", {"3 cats", 0, 0}, "exactly", "exactly 3 cats", 7},
        {"no selection: at the end", {"one", -1, -1}, "two", "one two", 7},
        {"a selected span is replaced", {"I like tea a lot", 7, 10}, "coffee", "I like coffee a lot", 13},
        {"a selection made backwards", {"I like tea", 10, 7}, "coffee", "I like coffee", 13},
        {"after a line break no space", {"line\n", 5, 5}, "next", "line\nnext", 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const TextFieldValue out = insertTranscript(c.value, QString::fromUtf8(c.transcript));
        EXPECT_EQ(out.text, QString::fromUtf8(c.text));
        EXPECT_EQ(out.selectionStart, c.caret);
        EXPECT_EQ(out.selectionEnd, c.caret);
        EXPECT_EQ(out.composingStart, -1);
    }
    const TextFieldValue composing {"abc", 1, 1, 0, 3};
    EXPECT_EQ(insertTranscript(composing, QStringLiteral(" \n ")), composing) << "white space changes nothing";
}

TEST(FormatRecordingTimeTest, ShowsMinutesAndTwoDigitSeconds)
{
    struct Case {
        std::chrono::microseconds duration;
        const char *text;
    };
    const Case cases[] = {
        {0s, "0:00"},           {7s, "0:07"},       {7999ms, "0:07"},      {60s, "1:00"},
        {-5s, "0:00"},          {5999s, "99:59"},   {100000s, "99:59"},    {61500ms, "1:01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatRecordingTime(c.duration), c.text) << c.duration.count();
}

// The transcription as the stand-in service answers it.
struct VoiceTranscriptionTest : test::AssistantApiFixture {};

TEST_F(VoiceTranscriptionTest, HandsOnTheServiceTranscriptAndItsRefusals)
{
    struct Case {
        const char *why;
        const char *failure;
        std::function<bool(const std::exception_ptr &)> recognised;
    };
    const Case cases[] = {
        {"a transcript", "", nullptr},
        {"503 without a code", "unavailable",
         [](const std::exception_ptr &e) { return AssistantErrors::isTranscriptionUnavailable(e); }},
        {"a balance too low", "insufficient_balance",
         [](const std::exception_ptr &e) { return AssistantErrors::isInsufficientBalance(e); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        {
            std::lock_guard lock(service.stateMutex());
            store->transcriptionFailure = c.failure;
        }
        Voice v;
        v.transcribe = [this](QByteArray bytes, QString name) { return api->transcribe(bytes, name); };
        test::await(v.controller->start());
        v.ticks(8);
        test::await(v.controller->stop());
        if (!c.recognised) {
            EXPECT_EQ(v.transcripts, QStringList {"Hello from the stand-in service."});
            EXPECT_TRUE(v.errors.empty());
            EXPECT_EQ(lastRequest().files.at(0).name, "audio");
            EXPECT_EQ(lastRequest().files.at(0).filename, "voice.wav");
        } else {
            ASSERT_EQ(v.errors.size(), 1u);
            EXPECT_TRUE(c.recognised(v.errors[0]));
            EXPECT_TRUE(v.transcripts.isEmpty());
        }
        EXPECT_FALSE(v.recorders.last().fileExists);
        EXPECT_EQ(v.controller->state(), VoiceState::idle);
    }
}

} // namespace
} // namespace lumaroq
