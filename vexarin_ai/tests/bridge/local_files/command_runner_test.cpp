#include "vexarin_ai/bridge/local_files/command_runner.h"

#include "testing/async_test.h"
#include "testing/process_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <signal.h>

using namespace lumaroq;
using namespace std::chrono_literals;

namespace {


qint64 pidIn(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// A `sleep` duration of five minutes that no other process has, by which a test finds its processes.
QByteArray uniqueSleep()
{
    return "300." + QByteArray::number(QRandomGenerator::global()->bounded(100000000, 999999999));
}

// Ends what a test left behind when the code under test did not.
void killProcessesWith(const QByteArray &argument)
{
    for (const qint64 pid : test::processesWithArgument(argument))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// A command started without waiting for it, with its outcome once it is posted. The outcome is
// shared with the call, which may complete after a failed test has moved on.
struct Posted {
    std::shared_ptr<std::optional<CommandOutcome>> outcome = std::make_shared<std::optional<CommandOutcome>>();
    QCoro::Task<> watching;
    bool done() const { return outcome->has_value(); }
};

Posted start(CommandRunner &runner, const QString &command, const QString &cwd)
{
    Posted posted;
    posted.watching = [](CommandRunner &r, QString c, QString d, std::shared_ptr<std::optional<CommandOutcome>> into) -> QCoro::Task<> {
        auto running = r.run(std::move(c), std::move(d));
        *into = co_await std::move(running);
    }(runner, command, cwd, posted.outcome);
    return posted;
}

} // namespace

TEST(OutputCapTest, KeepsHeadAndTailOfLongOutput)
{
    struct Case {
        const char *why;
        qsizetype length;
        qsizetype pieceSize;
        qsizetype expectedCut; // 0: shown whole
    };
    const Case cases[] = {
        {"exactly the limit is shown whole", 19800, 7, 0},
        {"50000 characters lose 30280 in the middle", 50000, 1000, 30280},
        {"one character over the limit", 19801, 19801, 81},
        {"many small pieces", 123456, 3, 123456 - 2 * 9860},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QString all;
        for (qsizetype i = 0; i < c.length; ++i)
            all += QChar(char16_t(u'a' + i % 26));
        OutputCap cap;
        for (qsizetype at = 0; at < all.size(); at += c.pieceSize)
            cap.add(QStringView(all).mid(at, c.pieceSize));
        if (c.expectedCut == 0) {
            EXPECT_EQ(cap.result(), all);
        } else {
            EXPECT_EQ(cap.result(), all.left(9860) + QStringLiteral("\n[\u2026 %1 characters cut \u2026]\n").arg(c.expectedCut)
                                        + all.right(9860));
        }
    }
}

class CommandRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        cwd = QDir(m_dir.path()).canonicalPath();
    }
    QTemporaryDir m_dir;
    QString cwd;
};

TEST_F(CommandRunnerTest, ReportsExitCodeAndOutputOfBothStreams)
{
    CommandRunner runner;
    struct Case {
        const char *why;
        QString command;
        int exitCode;
        QString output;
    };
    const Case cases[] = {
        {"success", "echo hello", 0, "hello\n"},
        {"a program's exit code", "sh -c 'exit 3'", 3, ""},
        {"a failing last command", "false", 1, ""},
        {"both streams together in order", "echo out; sleep 0.2; echo err >&2; sleep 0.2; echo out2", 0, "out\nerr\nout2\n"},
        {"it runs in the given folder", "pwd", 0, cwd + "\n"},
        {"input ends at once", "cat; echo done", 0, "done\n"},
        {"invalid UTF-8 shows replacement characters", "printf 'a\\377b'", 0, QStringLiteral("a\uFFFDb")},
        {"UTF-8 split across writes stays whole", "printf '\\303'; sleep 0.2; printf '\\244'", 0, QStringLiteral("\u00e4")},
        {"a process killed by a signal", "kill -9 $$", 137, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const CommandOutcome outcome = test::await(runner.run(c.command, cwd));
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.output, c.output);
    }
    EXPECT_EQ(runner.runningCount(), 0);
}

TEST_F(CommandRunnerTest, LongOutputIsCutToHeadAndTail)
{
    CommandRunner runner;
    const CommandOutcome outcome = test::await(runner.run("head -c 50000 /dev/zero | tr '\\0' x", cwd));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, QString(9860, 'x') + QStringLiteral("\n[\u2026 30280 characters cut \u2026]\n") + QString(9860, 'x'));
}

TEST_F(CommandRunnerTest, AnOverrunEndsTheWholeTreeAndKeepsTheOutput)
{
    CommandRunner runner(CommandRunner::Settings {.timeLimit = 1s});
    const QString pidFile = cwd + "/child.pid";
    QElapsedTimer clock;
    clock.start();
    // The child ignores the polite signals; only the group's kill reaches it.
    const CommandOutcome outcome = test::await(runner.run(
        "echo started; (trap '' TERM HUP; exec sleep 30) & echo $! > child.pid; sleep 30", cwd));
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_GE(clock.elapsed(), 1000) << "stopped before its time";
    EXPECT_EQ(outcome.output, "started\n");
    const qint64 child = pidIn(pidFile);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(child); }, 20s));
    EXPECT_EQ(runner.runningCount(), 0);
}

TEST_F(CommandRunnerTest, KillAllEndsEveryRunningCommand)
{
    CommandRunner runner;
    auto first = runner.run("sleep 30 & echo $! > a.pid; wait", cwd);
    auto second = runner.run("sleep 30 & echo $! > b.pid; wait", cwd);
    ASSERT_TRUE(test::spinUntil([&] { return runner.runningCount() == 2 && pidIn(cwd + "/a.pid") > 0 && pidIn(cwd + "/b.pid") > 0; }));
    runner.killAll();
    EXPECT_EQ(runner.runningCount(), 0);
    const CommandOutcome a = test::await(std::move(first));
    const CommandOutcome b = test::await(std::move(second));
    EXPECT_FALSE(a.timedOut);
    EXPECT_EQ(a.exitCode, 137);
    EXPECT_EQ(b.exitCode, 137);
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(pidIn(cwd + "/a.pid")) && !test::processAlive(pidIn(cwd + "/b.pid")); }, 20s));

    // The runner works again afterwards.
    EXPECT_EQ(test::await(runner.run("echo again", cwd)).output, "again\n");
}

TEST_F(CommandRunnerTest, AStoppedRunnerRefusesRunsUntilStartedAgain)
{
    CommandRunner runner;
    auto running = runner.run("sleep 30", cwd);
    ASSERT_TRUE(test::spinUntil([&] { return runner.runningCount() == 1; }));
    runner.stop();
    EXPECT_EQ(test::await(std::move(running)).exitCode, 137) << "a stop ends what runs, as killAll does";
    EXPECT_TRUE(runner.stopped());

    EXPECT_THROW(test::await(runner.run("echo ran > ran.txt", cwd)), std::runtime_error);
    EXPECT_EQ(runner.runningCount(), 0);
    EXPECT_TRUE(runner.settled());
    EXPECT_FALSE(QFile::exists(cwd + "/ran.txt")) << "no process was started";

    runner.start();
    EXPECT_FALSE(runner.stopped());
    EXPECT_EQ(test::await(runner.run("echo again", cwd)).output, "again\n");
}

TEST_F(CommandRunnerTest, AShellThatCannotStartIsPassedOn)
{
    CommandRunner runner(CommandRunner::Settings {.shell = cwd + "/no-such-shell"});
    EXPECT_THROW(test::await(runner.run("echo x", cwd)), std::runtime_error);
    EXPECT_EQ(runner.runningCount(), 0);
}

TEST_F(CommandRunnerTest, KillAllEndsWhatEndedCommandsLeftRunning)
{
    struct Case {
        const char *why;
        const char *command; // %1: the marking sleep duration
    };
    const Case cases[] = {
        {"a job left in the background", "sleep %1 &"},
        {"a background child that keeps the output open", "(sleep %1; echo late) &"},
        {"a new session, out of the command's process group", "setsid -f sleep %1"},
        {"a background job in a new session", "setsid sleep %1 &"},
        {"a job that ignores hang-ups", "nohup sleep %1 &"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray mark = uniqueSleep();
        CommandRunner runner;
        const auto posted = start(runner, QString::fromLatin1(c.command).arg(QString::fromLatin1(mark)), cwd);
        EXPECT_TRUE(test::spinUntil([&] { return posted.done(); }, 30s))
            << "the result waits for what the command left running";
        ASSERT_TRUE(test::spinUntil([&] { return !test::processesWithArgument(mark).isEmpty(); }, 10s));
        if (posted.done()) {
            EXPECT_EQ((*posted.outcome)->exitCode, 0);
        }

        runner.killAll();
        EXPECT_TRUE(test::spinUntil([&] { return test::processesWithArgument(mark).isEmpty(); }, 10s))
            << "still alive: " << test::processesWithArgument(mark).size();
        EXPECT_TRUE(test::spinUntil([&] { return runner.settled(); }, 10s));
        EXPECT_TRUE(test::spinUntil([&] { return posted.done(); }, 10s));
        killProcessesWith(mark);
    }
}

TEST_F(CommandRunnerTest, KillAllEndsWhatARunningCommandTookOutOfItsGroup)
{
    const QByteArray mark = uniqueSleep();
    CommandRunner runner;
    const auto posted = start(runner, QStringLiteral("setsid -f sleep %1; sleep %1").arg(QString::fromLatin1(mark)), cwd);
    ASSERT_TRUE(test::spinUntil([&] { return test::processesWithArgument(mark).size() == 2; }, 10s));
    runner.killAll();
    EXPECT_TRUE(test::spinUntil([&] { return test::processesWithArgument(mark).isEmpty(); }, 10s));
    ASSERT_TRUE(test::spinUntil([&] { return posted.done(); }, 10s));
    EXPECT_EQ((*posted.outcome)->exitCode, 137);
    killProcessesWith(mark);
}

TEST_F(CommandRunnerTest, ARunnerThatGoesAwayEndsWhatItsCommandsLeftRunning)
{
    const QByteArray mark = uniqueSleep();
    {
        CommandRunner runner;
        const CommandOutcome outcome = test::await(runner.run(QStringLiteral("setsid -f sleep %1").arg(QString::fromLatin1(mark)), cwd));
        EXPECT_EQ(outcome.exitCode, 0);
        ASSERT_TRUE(test::spinUntil([&] { return !test::processesWithArgument(mark).isEmpty(); }, 10s));
    }
    EXPECT_TRUE(test::spinUntil([&] { return test::processesWithArgument(mark).isEmpty(); }, 10s));
    killProcessesWith(mark);
}

TEST_F(CommandRunnerTest, KillAllLeavesProcessesOfOthersAlone)
{
    const QByteArray own = uniqueSleep();
    const QByteArray otherRunners = uniqueSleep();
    const QByteArray programs = uniqueSleep();
    CommandRunner runner;
    CommandRunner other;
    test::await(runner.run(QStringLiteral("setsid -f sleep %1").arg(QString::fromLatin1(own)), cwd));
    test::await(other.run(QStringLiteral("setsid -f sleep %1").arg(QString::fromLatin1(otherRunners)), cwd));
    // A process the program itself started detached, as it opens a browser or starts an installer.
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sleep"), {QString::fromLatin1(programs)}));
    for (const QByteArray &mark : {own, otherRunners, programs})
        ASSERT_TRUE(test::spinUntil([&] { return !test::processesWithArgument(mark).isEmpty(); }, 10s)) << mark.constData();

    runner.killAll();
    EXPECT_TRUE(test::spinUntil([&] { return test::processesWithArgument(own).isEmpty(); }, 10s));
    EXPECT_EQ(test::processesWithArgument(otherRunners).size(), 1) << "another runner's command";
    EXPECT_EQ(test::processesWithArgument(programs).size(), 1) << "the program's own detached process";

    other.killAll();
    EXPECT_TRUE(test::spinUntil([&] { return test::processesWithArgument(otherRunners).isEmpty(); }, 10s));
    for (const QByteArray &mark : {own, otherRunners, programs})
        killProcessesWith(mark);
}
