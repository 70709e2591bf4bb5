// The libraries that only some uses of the program need. The first screen is drawn without them; voice input and
// read aloud load theirs at their first use, and without them say they are unavailable, as they do where the
// machine has no microphone or no speech engine. The script engine and the formulas' pictures come after the first
// frame, and without them code shows plain and formulas as their source, as where the scripts cannot be loaded.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "platform/audio_recorder/audio_recorder.h"
#include "platform/late_library/late_library.h"
#include "platform/script_engine/script_engine.h"
#include "platform/text_to_speech/text_to_speech.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace lumaroq::test {
namespace {

// Which of the libraries of those names this process has mapped, in alphabetical order, separated by spaces.
std::string librariesMapped(std::initializer_list<const char *> names)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return "(no maps to read)";
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n'))
        for (const char *name : names)
            if (line.contains(name) && !found.contains(QString::fromLatin1(name)))
                found.append(QString::fromLatin1(name));
    found.sort();
    return found.join(u' ').toStdString();
}

// The libraries behind voice input (Qt Multimedia, the sound server's client and its codecs) and read aloud (Qt
// TextToSpeech).
std::string lateLibrariesMapped()
{
    return librariesMapped({"libQt6Multimedia", "libpulse", "libsndfile", "libQt6TextToSpeech"});
}

// The libraries behind the script engine and the formulas' pictures. The test executable links neither, so what it
// maps of them came with the program's library script_engine.
std::string scriptLibrariesMapped()
{
    return librariesMapped({"libQt6Qml", "libQt6Svg"});
}

// What of the script engine's libraries was mapped when the first widget was painted.
class AtFirstPaint : public QObject {
public:
    AtFirstPaint() { qApp->installEventFilter(this); }
    std::optional<std::string> mapped;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !mapped) {
            mapped = scriptLibrariesMapped();
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

// Writes a take the stand-in can transcribe: a WAV header and a little silence.
class FakeAudioRecorder : public AudioRecorder {
public:
    bool hasPermission() override { return true; }
    void start(const QString &path, const AudioRecordConfig &) override
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the take");
        file.write(QByteArray("RIFF") + QByteArray(40, '\0') + QByteArray(3200, '\0'));
        m_path = path;
    }
    std::optional<QString> stop() override { return std::exchange(m_path, std::nullopt); }
    bool isRecording() const override { return m_path.has_value(); }
    void cancel() override { m_path.reset(); }
    void dispose() override { m_path.reset(); }

private:
    std::optional<QString> m_path;
};

struct FakeRecorderLibrary : AudioRecorderLibrary {
    int made = 0;
    std::unique_ptr<AudioRecorder> createRecorder() override
    {
        ++made;
        return std::make_unique<FakeAudioRecorder>();
    }
};

// Speaks until the test ends the utterance.
class FakeSpeechEngine : public SpeechEngine {
public:
    explicit FakeSpeechEngine(QStringList &said) : m_said(said) {}
    State state() const override { return m_state; }
    QString errorString() const override { return {}; }
    void say(const QString &text) override
    {
        m_said.append(text);
        change(State::speaking);
    }
    void stop() override { change(State::ready); }
    void onStateChanged(std::function<void(State)> listener) override { m_listener = std::move(listener); }

private:
    void change(State state)
    {
        m_state = state;
        if (m_listener)
            m_listener(state);
    }

    QStringList &m_said;
    State m_state = State::ready;
    std::function<void(State)> m_listener;
};

struct FakeSpeechLibrary : TextToSpeechLibrary {
    QStringList said;
    std::unique_ptr<SpeechEngine> createEngine() override { return std::make_unique<FakeSpeechEngine>(said); }
};

struct ProgramLibrariesTest : ProgramFixture {
    void SetUp() override
    {
        // Set before the program starts, which may warm its typesetter up soon after the first frame.
        scriptEngineLibrary().options().load = [this](const QString &path) {
            scriptsLoaded.append(path);
            return LateLibrary<ScriptEngineLibrary>::loadLibrary(path);
        };
        atFirstPaint = std::make_unique<AtFirstPaint>();
        ProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-email"))) << "the sign-in page shows";
        mappedAtFirstFrame = lateLibrariesMapped();
        ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    }

    // Sends a question and gives the id of its answer once the turn has ended.
    QString answerTo(const QString &question)
    {
        auto *input = waitFor<QPlainTextEdit>(QStringLiteral("composer-input"));
        if (!input)
            return {};
        input->setFocus();
        QTest::keyClicks(input, question);
        if (!click(QStringLiteral("send")) || !waitForReceipt())
            return {};
        QWidget *answer = nullptr;
        spinUntil([&] { return (answer = findPrefixed(QStringLiteral("answer-"))) != nullptr; });
        return answer ? answer->objectName().mid(QStringLiteral("answer-").size()) : QString();
    }

    // The answer's read-aloud button, clicked as the pointer does: its action row shows on hover.
    bool readAloud(const QString &id)
    {
        QWidget *answer = find(QStringLiteral("answer-") + id);
        if (!answer)
            return false;
        const QPointF at(answer->rect().center());
        QTest::mouseMove(answer, at.toPoint());
        QEnterEvent enter(at, at, answer->mapToGlobal(at));
        QCoreApplication::sendEvent(answer->parentWidget(), &enter);
        return click(QStringLiteral("read-aloud-") + id);
    }

    QString readAloudTip(const QString &id) const
    {
        auto *button = window->findChild<QToolButton *>(QStringLiteral("read-aloud-") + id);
        return button ? button->toolTip() : QString();
    }

    bool snackBarSays(const QString &text)
    {
        return spinUntil([&] {
            VexarinSnackBarHost *snacks = VexarinSnackBarHost::of(window);
            return snacks && snacks->isShowing() && snacks->text() == text;
        });
    }

    // What the snack bar says, for a failure's message.
    std::string snackBarText() const
    {
        VexarinSnackBarHost *snacks = VexarinSnackBarHost::of(window);
        return snacks && snacks->isShowing() ? snacks->text().toStdString() : std::string("(no snack bar)");
    }

    // The state of the compound-interest answer's display formula.
    static MathCache::State displayFormula()
    {
        return MathCache::shared()
            .formula(QStringLiteral("A = P\\left(1 + \\frac{r}{k}\\right)^{k t}"), true)
            .state;
    }

    std::string mappedAtFirstFrame;
    std::unique_ptr<AtFirstPaint> atFirstPaint;
    QStringList scriptsLoaded;
};

// The program's script engine library is missing: looked for in an empty folder.
struct ProgramWithoutScriptEngineTest : ProgramLibrariesTest {
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        scriptEngineLibrary().options().path = folder.filePath(QStringLiteral("data/script_engine"));
        ProgramLibrariesTest::SetUp();
    }

    QTemporaryDir folder;
};

TEST_F(ProgramLibrariesTest, VoiceInputAndReadAloudLoadTheirLibrariesAtTheirFirstUse)
{
    EXPECT_EQ(mappedAtFirstFrame, "") << "the sign-in page is drawn without them";
    EXPECT_EQ(lateLibrariesMapped(), "") << "and so is the home";
    FakeRecorderLibrary recorders;
    FakeSpeechLibrary speech;
    QStringList loaded;
    audioRecorderLibrary().options().load = [&](const QString &path) -> AudioRecorderLibrary * {
        loaded.append(path);
        return &recorders;
    };
    textToSpeechLibrary().options().load = [&](const QString &path) -> TextToSpeechLibrary * {
        loaded.append(path);
        return &speech;
    };

    // A take long enough to be sent; the stand-in's transcript lands in the composer.
    ASSERT_TRUE(click(QStringLiteral("voice-mic")));
    ASSERT_TRUE(spinUntil([&] {
        auto *elapsed = find<QLabel>(QStringLiteral("voice-elapsed"));
        return elapsed && elapsed->text() == QStringLiteral("0:01");
    }, 20s)) << "the take records";
    EXPECT_EQ(loaded, QStringList{audioRecorderLibrary().besideTheProgram()});
    ASSERT_TRUE(click(QStringLiteral("voice-mic")));
    auto *input = waitFor<QPlainTextEdit>(QStringLiteral("composer-input"));
    ASSERT_TRUE(input);
    ASSERT_TRUE(spinUntil([&] { return input->toPlainText() == QStringLiteral("Hello from the stand-in service."); }, 20s))
        << input->toPlainText().toStdString() << "; the snack bar: " << snackBarText();
    input->clear();

    // A second take uses the library already loaded.
    ASSERT_TRUE(click(QStringLiteral("voice-mic")));
    ASSERT_TRUE(waitFor(QStringLiteral("voice-cancel")));
    ASSERT_TRUE(click(QStringLiteral("voice-cancel")));
    EXPECT_EQ(recorders.made, 2);
    EXPECT_EQ(loaded.size(), 1) << "the library is loaded once";

    const QString id = answerTo(QStringLiteral("Say something"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(readAloud(id));
    ASSERT_TRUE(spinUntil([&] { return !speech.said.isEmpty(); })) << "the answer is read aloud";
    EXPECT_EQ(loaded, (QStringList{audioRecorderLibrary().besideTheProgram(), textToSpeechLibrary().besideTheProgram()}));
    EXPECT_TRUE(spinUntil([&] { return readAloudTip(id) == QStringLiteral("Stop reading"); }));
    ASSERT_TRUE(click(QStringLiteral("read-aloud-") + id));
    EXPECT_TRUE(spinUntil([&] { return readAloudTip(id) == QStringLiteral("Read aloud"); })) << "stopped";
}

TEST_F(ProgramLibrariesTest, WithoutTheirLibrariesVoiceInputSaysItIsUnavailableAndReadAloudStaysSilent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    audioRecorderLibrary().options().path = folder.filePath(QStringLiteral("data/audio_recorder"));
    textToSpeechLibrary().options().path = folder.filePath(QStringLiteral("data/text_to_speech"));

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "the first take" : "a later take");
        ASSERT_TRUE(click(QStringLiteral("voice-mic")));
        EXPECT_TRUE(snackBarSays(QStringLiteral("Voice input is unavailable right now.")));
        EXPECT_TRUE(spinUntil([&] { return !find(QStringLiteral("voice-recording")); })) << "no take records";
        VexarinSnackBarHost::of(window)->hideCurrent();
    }

    const QString id = answerTo(QStringLiteral("Say something"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(readAloud(id));
    EXPECT_TRUE(spinUntil([&] { return readAloudTip(id) == QStringLiteral("Read aloud"); }))
        << "the button offers reading again";
    EXPECT_TRUE(audioRecorderLibrary().started() && textToSpeechLibrary().started());
    EXPECT_EQ(lateLibrariesMapped(), "");
}

TEST_F(ProgramLibrariesTest, TheScriptEngineAndTheFormulasPicturesComeAfterTheFirstFrame)
{
    ASSERT_TRUE(atFirstPaint->mapped);
    EXPECT_EQ(*atFirstPaint->mapped, "") << "the first frame is drawn without them";

    const QString id = answerTo(QStringLiteral("How does compound interest work?"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(spinUntil([] { return displayFormula() != MathCache::State::Pending; }, 60s));
    EXPECT_EQ(displayFormula(), MathCache::State::Ready) << "the answer's formula is typeset";
    EXPECT_EQ(scriptLibrariesMapped(), "libQt6Qml libQt6Svg");
    EXPECT_EQ(scriptsLoaded, QStringList{scriptEngineLibrary().options().path}) << "loaded once";
}

TEST_F(ProgramWithoutScriptEngineTest, FormulasShowTheirSourceAsWhereTheScriptsCannotLoad)
{
    const QString id = answerTo(QStringLiteral("How does compound interest work?"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(spinUntil([] { return displayFormula() != MathCache::State::Pending; }, 60s));
    EXPECT_EQ(displayFormula(), MathCache::State::Failed) << "the formula shows its source";
    EXPECT_EQ(scriptsLoaded, QStringList{folder.filePath(QStringLiteral("data/script_engine"))})
        << "looked for once";
    EXPECT_EQ(scriptLibrariesMapped(), "");
}

} // namespace
} // namespace lumaroq::test
