#include "testing/async_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using lumaroq::test::spinUntil;

namespace {

// A copy of the program with the stand-in application beside it, its own runtime directory and a
// log of what the application was handed.
class RunnerCopy {
public:
    explicit RunnerCopy(bool withApplication = true)
    {
        EXPECT_TRUE(m_dir.isValid());
        m_program = m_dir.filePath(QStringLiteral("vexarin_ai"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(RUNNER_PATH), m_program));
        if (withApplication) {
            EXPECT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("data")));
            EXPECT_TRUE(QFile::copy(QStringLiteral(RUNNER_FAKE_APP), m_dir.filePath(QStringLiteral("data/libapp.so"))));
        }
        QDir(m_dir.path()).mkdir(QStringLiteral("run"));
        ::chmod(QFile::encodeName(runtimeDirectory()).constData(), 0700);
    }

    QString program() const { return m_program; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString runtimeDirectory() const { return m_dir.filePath(QStringLiteral("run")); }

    QProcessEnvironment environment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory());
        env.insert(QStringLiteral("LUMAROQ_FAKE_APP_LOG"), path(QStringLiteral("app.log")));
        return env;
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments, QProcessEnvironment env = {}) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env.isEmpty() ? environment() : env);
        process->start(m_program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // The lines the application wrote so far.
    QStringList log() const
    {
        QFile file(path(QStringLiteral("app.log")));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool waitForLine(const QString &line, std::chrono::milliseconds limit = std::chrono::seconds(30)) const
    {
        return spinUntil([&] { return log().contains(line); }, limit);
    }

private:
    QTemporaryDir m_dir;
    QString m_program;
};

// Ends a process that is still running, so that no test leaves one behind.
struct Ender {
    QProcess *process;
    ~Ender()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
};

int finish(QProcess &process)
{
    if (!process.waitForFinished(30000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

const QString resetLink = QStringLiteral("vexarin-ai://reset?token=secret-token-42&email=ada%40example.org");

} // namespace

// The executable alone, without its data folder.
TEST(VexarinAiRunnerTest, EndsWithOneAndSaysSoWhenTheApplicationLibraryIsMissing)
{
    RunnerCopy copy(false);
    auto runner = copy.start({});
    EXPECT_EQ(finish(*runner), 1);
    const QString error = QString::fromUtf8(runner->readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral("cannot load the application library"))) << error.toStdString();
    EXPECT_TRUE(error.contains(copy.path(QStringLiteral("data/app")))) << error.toStdString();
}

TEST(VexarinAiRunnerTest, ASecondStartHandsItsLinkToTheRunningInstanceAndEnds)
{
    RunnerCopy copy;
    auto first = copy.start({});
    Ender endFirst {first.get()};
    ASSERT_TRUE(copy.waitForLine(QStringLiteral("ready")));

    auto second = copy.start({resetLink});
    EXPECT_EQ(finish(*second), 0);
    EXPECT_TRUE(copy.waitForLine(QStringLiteral("link ") + resetLink));
    const QByteArray said = second->readAllStandardOutput() + second->readAllStandardError();
    EXPECT_FALSE(said.contains("secret-token-42")) << "a link never reaches a log";
    EXPECT_EQ(copy.log().filter(QStringLiteral("start")).size(), 1) << "no second instance started";
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST(VexarinAiRunnerTest, ASecondStartWithoutALinkRestoresTheMinimisedWindow)
{
    RunnerCopy copy;
    auto env = copy.environment();
    env.insert(QStringLiteral("LUMAROQ_FAKE_APP_MINIMIZE"), QStringLiteral("1"));
    auto first = copy.start({}, env);
    Ender endFirst {first.get()};
    ASSERT_TRUE(copy.waitForLine(QStringLiteral("state minimized")));

    auto second = copy.start({});
    EXPECT_EQ(finish(*second), 0);
    EXPECT_TRUE(copy.waitForLine(QStringLiteral("state normal")));
    EXPECT_EQ(copy.log().filter(QStringLiteral("start")).size(), 1);
}

TEST(VexarinAiRunnerTest, TheLockOfAnInstanceThatDiedIsTakenOver)
{
    RunnerCopy copy;
    auto first = copy.start({});
    Ender endFirst {first.get()};
    ASSERT_TRUE(copy.waitForLine(QStringLiteral("ready")));
    first->kill();
    first->waitForFinished(10000);

    auto second = copy.start({resetLink});
    Ender endSecond {second.get()};
    EXPECT_TRUE(copy.waitForLine(QStringLiteral("start ") + resetLink)) << "the second start runs in full";
    // And it is the instance now: a third start reaches it.
    auto third = copy.start({QStringLiteral("vexarin-ai://connections/done?server=mail&status=connected")});
    EXPECT_EQ(finish(*third), 0);
    EXPECT_TRUE(copy.waitForLine(QStringLiteral("link vexarin-ai://connections/done?server=mail&status=connected")));
}

// The system's link handler finds the program through its desktop entry.
TEST(VexarinAiRunnerTest, XdgOpenHandsALinkToTheRunningInstance)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgOpen.isEmpty() || xdgMime.isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    RunnerCopy copy;
    const QString dataHome = copy.path(QStringLiteral("share"));
    const QString configHome = copy.path(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(dataHome + QStringLiteral("/applications")));
    ASSERT_TRUE(QDir().mkpath(configHome));
    QFile entryTemplate(QStringLiteral(RUNNER_DESKTOP_ENTRY));
    ASSERT_TRUE(entryTemplate.open(QIODevice::ReadOnly));
    QFile entry(dataHome + QStringLiteral("/applications/vexarin-ai.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(entryTemplate.readAll().replace("@EXEC@", QFile::encodeName(copy.program())));
    entry.close();

    auto env = copy.environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), copy.path(QStringLiteral("none")));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    env.remove(QStringLiteral("BROWSER"));
    QProcess mime;
    mime.setProcessEnvironment(env);
    mime.start(xdgMime, {QStringLiteral("default"), QStringLiteral("vexarin-ai.desktop"),
                         QStringLiteral("x-scheme-handler/vexarin-ai")});
    ASSERT_EQ(finish(mime), 0) << mime.readAllStandardError().toStdString();

    auto first = copy.start({}, env);
    Ender endFirst {first.get()};
    ASSERT_TRUE(copy.waitForLine(QStringLiteral("ready")));
    QProcess open;
    // xdg-open asks for a link handler only where it sees a display.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":lumaroq-none"));
    open.setProcessEnvironment(env);
    open.start(xdgOpen, {resetLink});
    EXPECT_EQ(finish(open), 0) << open.readAllStandardError().toStdString();
    EXPECT_TRUE(copy.waitForLine(QStringLiteral("link ") + resetLink));
    EXPECT_EQ(copy.log().filter(QStringLiteral("start")).size(), 1);
}
