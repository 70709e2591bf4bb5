#include "vexarin_ai/features/chat/composer/record_voice_recorder.h"

#include "platform/late_library/late_library.h"
#include "testing/async_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;

// A sound server of the test's own with one input, a pipe the test feeds with a tone.
class PipeSourceServer {
public:
    bool start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (daemon.isEmpty() || !m_dir.isValid())
            return false;
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_socket = m_dir.filePath(QStringLiteral("native"));
        m_pipe = m_dir.filePath(QStringLiteral("pipe"));
        const QString script = m_dir.filePath(QStringLiteral("test.pa"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                                  "load-module module-null-sink sink_name=nullsink\n"
                                  "load-module module-pipe-source source_name=pipein file=%2 format=s16le rate=16000 channels=1\n"
                                  "set-default-source pipein\n")
                       .arg(m_socket, m_pipe)
                       .toUtf8());
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(daemon, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                                 QStringLiteral("--log-level=error"), QStringLiteral("-F"), script});
        if (!m_process.waitForStarted(5000))
            return false;
        return test::spinUntil([&] { return QFileInfo::exists(m_socket) && QFileInfo::exists(m_pipe); }, 10s);
    }

    // Writes a 440 Hz tone into the pipe, a tenth of a second at a time, on a thread of its own until the server
    // goes, so that the tone is there whenever the recording gets going.
    void feed()
    {
        m_feeder = std::thread([path = QFile::encodeName(m_pipe), this] {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return;
            for (int chunk = 0; !m_stop; ++chunk) {
                qint16 samples[1600];
                for (int i = 0; i < 1600; ++i)
                    samples[i] = qint16(8000 * std::sin(2 * M_PI * 440 * (chunk * 1600 + i) / 16000.0));
                // A full pipe (the server behind) drops this tenth rather than ending the tone.
                if (::write(fd, samples, sizeof samples) < 0 && errno != EAGAIN)
                    break;
                std::this_thread::sleep_for(100ms);
            }
            ::close(fd);
        });
    }

    QString server() const { return QStringLiteral("unix:") + m_socket; }

    ~PipeSourceServer()
    {
        m_stop = true;
        if (m_feeder.joinable())
            m_feeder.join();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_socket;
    QString m_pipe;
    QProcess m_process;
    std::thread m_feeder;
    std::atomic<bool> m_stop {false};
};

// The recorder's library as the build placed it beside the program, before its first use.
void useTheBuiltRecorder()
{
    audioRecorderLibrary().options().path = QStringLiteral(LUMAROQ_AUDIO_RECORDER_LIBRARY);
}

quint32 le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

TEST(RecordVoiceRecorderTest, RecordsATakeFromTheDefaultInputIntoAWavFileAndDeletesIt)
{
    PipeSourceServer server;
    if (!server.start())
        GTEST_SKIP() << "no PulseAudio daemon could be started here, so there is no input to record from";
    // Before the first use of the audio devices, which reads the server once.
    qputenv("PULSE_SERVER", server.server().toUtf8());
    useTheBuiltRecorder();

    RecordVoiceRecorder recorder;
    ASSERT_TRUE(test::await(recorder.hasPermission())) << "the pipe source is a default input";
    server.feed();
    test::await(recorder.start());
    ASSERT_TRUE(recorder.path());
    const QString path = *recorder.path();
    EXPECT_TRUE(path.startsWith(RecordVoiceRecorder::folder() + QStringLiteral("/voice-")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".wav")));
    EXPECT_EQ(QFileInfo(RecordVoiceRecorder::folder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
        << "the takes' folder is the user's alone";
    // The take's file grows as the sound comes in, however late the recording got going.
    EXPECT_TRUE(test::spinUntil([&] { return QFileInfo(path).size() > 44 + 3200; }, 30s))
        << "the take's file holds " << QFileInfo(path).size() << " bytes";

    const std::optional<QByteArray> wav = test::await(recorder.stop());
    ASSERT_TRUE(wav);
    ASSERT_GT(wav->size(), 44 + 3200) << "at least a tenth of a second of sound";
    EXPECT_EQ(wav->left(4), "RIFF");
    EXPECT_EQ(le32(*wav, 4), quint32(wav->size() - 8));
    EXPECT_EQ(wav->mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(*wav, 20), 1) << "PCM";
    EXPECT_EQ(le16(*wav, 22), 1) << "mono";
    EXPECT_EQ(le32(*wav, 24), 16000u);
    EXPECT_EQ(le32(*wav, 28), 32000u);
    EXPECT_EQ(le16(*wav, 34), 16);
    EXPECT_EQ(wav->mid(36, 4), "data");
    EXPECT_EQ(le32(*wav, 40), quint32(wav->size() - 44));
    qint64 loud = 0;
    for (int i = 44; i + 1 < wav->size(); i += 2)
        loud += std::abs(qFromLittleEndian<qint16>(wav->constData() + i)) > 1000;
    EXPECT_GT(loud, 100) << "the tone arrived";

    test::await(recorder.discard());
    EXPECT_FALSE(QFileInfo::exists(path)) << "discarding deletes the take's file";
    EXPECT_FALSE(recorder.path());
    test::await(recorder.dispose());
}

TEST(RecordVoiceRecorderTest, AStartWithoutAnInputFailsAndLeavesNoFile)
{
    // Without a sound server there is no device: the take fails to start and leaves nothing.
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    useTheBuiltRecorder();
    RecordVoiceRecorder recorder;
    if (test::await(recorder.hasPermission()))
        GTEST_SKIP() << "an input device exists here after all";
    EXPECT_THROW(test::await(recorder.start()), std::runtime_error);
    const std::optional<QString> path = recorder.path();
    test::await(recorder.discard());
    if (path) {
        EXPECT_FALSE(QFileInfo::exists(*path));
    }
    EXPECT_FALSE(test::await(recorder.stop()));
}

} // namespace
} // namespace lumaroq
