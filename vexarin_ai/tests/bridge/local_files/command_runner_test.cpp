#include "vexarin_ai/bridge/local_files/command_runner.h"

#include "testing/async_test.h"
#include "testing/process_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace lumaroq;
using namespace std::chrono_literals;

namespace {


qint64 pidIn(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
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
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(child); }, 5s));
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
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(pidIn(cwd + "/a.pid")) && !test::processAlive(pidIn(cwd + "/b.pid")); }, 5s));

    // The runner works again afterwards.
    EXPECT_EQ(test::await(runner.run("echo again", cwd)).output, "again\n");
}

TEST_F(CommandRunnerTest, AShellThatCannotStartIsPassedOn)
{
    CommandRunner runner(CommandRunner::Settings {.shell = cwd + "/no-such-shell"});
    EXPECT_THROW(test::await(runner.run("echo x", cwd)), std::runtime_error);
    EXPECT_EQ(runner.runningCount(), 0);
}
