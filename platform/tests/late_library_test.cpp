#include "platform/audio_recorder/audio_recorder.h"
#include "platform/late_library/late_library.h"
#include "platform/script_engine/script_engine.h"
#include "platform/text_to_speech/text_to_speech.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lumaroq {
namespace {

TEST(LateLibraryTest, EachLibraryOffersItsOwnInterfaceOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case { const char *why; QString path; bool recorder; bool speech; bool scripts; };
    const Case cases[] = {
        {"the recorder's library", QStringLiteral(LUMAROQ_AUDIO_RECORDER_LIBRARY), true, false, false},
        {"the speech engine's library", QStringLiteral(LUMAROQ_TEXT_TO_SPEECH_LIBRARY), false, true, false},
        {"the script engine's library", QStringLiteral(LUMAROQ_SCRIPT_ENGINE_LIBRARY), false, false, true},
        {"a Qt plug-in of another kind",
         QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqoffscreen.so"), false, false,
         false},
        {"no library there", folder.filePath(QStringLiteral("data/audio_recorder")), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LateLibrary<AudioRecorderLibrary>::loadLibrary(c.path) != nullptr, c.recorder);
        EXPECT_EQ(LateLibrary<TextToSpeechLibrary>::loadLibrary(c.path) != nullptr, c.speech);
        EXPECT_EQ(LateLibrary<ScriptEngineLibrary>::loadLibrary(c.path) != nullptr, c.scripts);
    }
    const QDir data = QFileInfo(QStringLiteral(LUMAROQ_AUDIO_RECORDER_LIBRARY)).dir();
    EXPECT_EQ(QFileInfo(QStringLiteral(LUMAROQ_TEXT_TO_SPEECH_LIBRARY)).dir(), data)
        << "all are built into the same data/ beside the program";
    EXPECT_EQ(QFileInfo(QStringLiteral(LUMAROQ_SCRIPT_ENGINE_LIBRARY)).dir(), data);
}

TEST(LateLibraryTest, IsLoadedAtItsFirstUseAndAMissingOneIsNotLookedForAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LateLibrary<AudioRecorderLibrary> library(QStringLiteral("audio_recorder"));
    EXPECT_EQ(library.besideTheProgram(), QCoreApplication::applicationDirPath() + QStringLiteral("/data/audio_recorder"));
    QStringList tried;
    library.options() = {
        .path = folder.filePath(QStringLiteral("data/audio_recorder")),
        .load = [&tried](const QString &path) {
            tried.append(path);
            return LateLibrary<AudioRecorderLibrary>::loadLibrary(path);
        },
    };
    EXPECT_FALSE(library.started());
    EXPECT_EQ(library.instance(), nullptr);
    EXPECT_EQ(library.instance(), nullptr);
    EXPECT_TRUE(library.started());
    EXPECT_EQ(tried, QStringList{folder.filePath(QStringLiteral("data/audio_recorder"))});
}

TEST(LateLibraryTest, WithoutTheirLibrariesTheRecorderAndTheSpeechEngineFailAsUnavailable)
{
    if (audioRecorderLibrary().started() || textToSpeechLibrary().started())
        GTEST_SKIP() << "the libraries of this process were looked for before; the test runs in a process of its own";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    audioRecorderLibrary().options().path = folder.filePath(QStringLiteral("data/audio_recorder"));
    textToSpeechLibrary().options().path = folder.filePath(QStringLiteral("data/text_to_speech"));

    const std::unique_ptr<AudioRecorder> recorder = createAudioRecorder();
    ASSERT_TRUE(recorder);
    EXPECT_THROW(recorder->hasPermission(), std::runtime_error);
    const QString take = folder.filePath(QStringLiteral("take.wav"));
    EXPECT_THROW(recorder->start(take, {}), std::runtime_error);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->stop());
    recorder->cancel();
    recorder->dispose();
    EXPECT_FALSE(QFileInfo::exists(take));

    EXPECT_THROW(createSpeechEngine(), std::runtime_error);
    EXPECT_THROW(createSpeechEngine(), std::runtime_error) << "and again, without looking for the library again";
}

} // namespace
} // namespace lumaroq
