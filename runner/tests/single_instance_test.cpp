#include "runner/single_instance.h"

#include "testing/async_test.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <future>

using namespace lumaroq;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

namespace {

// Two instances of one program in a directory of their own: the running one and a later start.
struct TwoStarts {
    QTemporaryDir dir;
    SingleInstance::Paths paths = SingleInstance::pathsFor(QStringLiteral("/opt/Lumaroq/vexarin_ai"), dir.path());
    SingleInstance running {paths};
    SingleInstance later {paths};
    QStringList links;
    int activations = 0;

    TwoStarts()
    {
        EXPECT_TRUE(running.tryLock());
        QObject::connect(&running, &SingleInstance::activateRequested, [this] { ++activations; });
    }

    void receive()
    {
        running.setLinkReceiver([this](const QString &link) { links.append(link); });
    }

    // The later start hands over on a thread of its own while the running one's loop turns.
    SingleInstance::HandOver handOver(const QByteArray &message, std::chrono::milliseconds patience = 10s)
    {
        auto result = std::async(std::launch::async, [&] { return later.handOver(message, patience); });
        EXPECT_TRUE(spinUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 30s));
        return result.get();
    }
};

} // namespace

TEST(SingleInstanceTest, TakesOnlyLinksOfTheProgramAndActivate)
{
    TwoStarts starts;
    ASSERT_TRUE(starts.running.listen());
    starts.receive();
    EXPECT_FALSE(starts.later.tryLock()) << "one instance holds the lock";
    EXPECT_TRUE(starts.later.lockHeldElsewhere());

    struct Case {
        const char *why;
        QByteArray message;
        SingleInstance::HandOver result;
        bool delivered;
    };
    const QByteArray longLink = "vexarin-ai://reset?token=" + QByteArray(8200, 'a');
    const Case cases[] = {
        {"a reset link", "vexarin-ai://reset?token=t1&email=ada%40example.org", SingleInstance::HandOver::Taken, true},
        {"activate", "activate", SingleInstance::HandOver::Taken, false},
        {"another scheme", "https://example.org/", SingleInstance::HandOver::Refused, false},
        {"the scheme is case-sensitive", "VEXARIN-AI://reset", SingleInstance::HandOver::Refused, false},
        {"more than 8 KB", longLink, SingleInstance::HandOver::Refused, false},
        {"an empty message", "", SingleInstance::HandOver::Refused, false},
    };
    int activations = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const qsizetype before = starts.links.size();
        EXPECT_EQ(starts.handOver(c.message), c.result);
        if (c.result == SingleInstance::HandOver::Taken)
            ++activations;
        EXPECT_TRUE(spinUntil([&] { return starts.activations == activations; }));
        EXPECT_EQ(starts.links.size(), before + (c.delivered ? 1 : 0));
    }
    EXPECT_EQ(starts.links, QStringList {QStringLiteral("vexarin-ai://reset?token=t1&email=ada%40example.org")});
}

TEST(SingleInstanceTest, LinksThatCameBeforeTheReceiverReachItInOrder)
{
    TwoStarts starts;
    ASSERT_TRUE(starts.running.listen());
    EXPECT_EQ(starts.handOver("vexarin-ai://reset?token=a"), SingleInstance::HandOver::Taken);
    EXPECT_EQ(starts.handOver("vexarin-ai://reset?token=b"), SingleInstance::HandOver::Taken);
    spinUntil([&] { return starts.activations == 2; });
    EXPECT_TRUE(starts.links.isEmpty());
    starts.receive();
    EXPECT_EQ(starts.links, (QStringList {QStringLiteral("vexarin-ai://reset?token=a"), QStringLiteral("vexarin-ai://reset?token=b")}));
}

TEST(SingleInstanceTest, WaitsForAnInstanceThatHoldsTheLockButDoesNotListenYet)
{
    TwoStarts starts;
    starts.receive();
    auto result = std::async(std::launch::async, [&] { return starts.later.handOver("activate", 20s, 20ms); });
    ASSERT_EQ(result.wait_for(300ms), std::future_status::timeout) << "it keeps trying";
    ASSERT_TRUE(starts.running.listen());
    ASSERT_TRUE(spinUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 30s));
    EXPECT_EQ(result.get(), SingleInstance::HandOver::Taken);
    EXPECT_TRUE(spinUntil([&] { return starts.activations == 1; }));

    TwoStarts silent;
    EXPECT_EQ(silent.later.handOver("activate", 200ms, 20ms), SingleInstance::HandOver::Unanswered);
}

TEST(SingleInstanceTest, ALockThatIsGivenUpPassesToTheWaitingStart)
{
    QTemporaryDir dir;
    const auto paths = SingleInstance::pathsFor(QStringLiteral("/opt/Lumaroq/vexarin_ai"), dir.path());
    auto running = std::make_unique<SingleInstance>(paths);
    ASSERT_TRUE(running->tryLock());
    SingleInstance later(paths);
    auto result = std::async(std::launch::async, [&] { return later.handOver("activate", 20s, 20ms); });
    ASSERT_EQ(result.wait_for(200ms), std::future_status::timeout);
    running.reset();
    EXPECT_EQ(result.get(), SingleInstance::HandOver::Free);
    EXPECT_TRUE(later.isLocked());
}

TEST(SingleInstanceTest, ALockFileOutOfReachIsNotHeldByAnyone)
{
    SingleInstance nowhere(SingleInstance::pathsFor(QStringLiteral("/opt/Lumaroq/vexarin_ai"),
                                                    QStringLiteral("/proc/lumaroq-no-such-folder")));
    EXPECT_FALSE(nowhere.tryLock());
    EXPECT_FALSE(nowhere.lockHeldElsewhere());
}

TEST(SingleInstanceTest, PathsDependOnTheExecutableAndLieInTheRuntimeDirectory)
{
    const auto a = SingleInstance::pathsFor(QStringLiteral("/opt/Lumaroq/vexarin_ai"), QStringLiteral("/run/user/1000"));
    const auto same = SingleInstance::pathsFor(QStringLiteral("/OPT/lumaroq/vexarin_ai"), QStringLiteral("/run/user/1000"));
    const auto other = SingleInstance::pathsFor(QStringLiteral("/home/ada/Lumaroq/vexarin_ai"), QStringLiteral("/run/user/1000"));
    EXPECT_TRUE(a.lock.startsWith(QStringLiteral("/run/user/1000/ai.vexarin.lumaroq."))) << a.lock.toStdString();
    EXPECT_TRUE(a.socket.startsWith(QStringLiteral("/run/user/1000/ai.vexarin.lumaroq.")));
    EXPECT_NE(a.lock, a.socket);
    EXPECT_EQ(a.lock, same.lock);
    EXPECT_NE(a.lock, other.lock);
}

// Only where the tests run as root can a process of another user be made.
TEST(SingleInstanceTest, RefusesAnotherUsersConnection)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // The system's own, which another user may run.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (::geteuid() != 0 || setpriv.isEmpty() || python.isEmpty())
        GTEST_SKIP() << "needs root, setpriv and python3";
    TwoStarts starts;
    starts.receive();
    ASSERT_TRUE(starts.running.listen());
    // Opened up on purpose, so that only the peer check stands in the way.
    ::chmod(QFile::encodeName(starts.dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(starts.paths.socket).constData(), 0777);

    QProcess other;
    other.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                          python, QStringLiteral("-c"),
                          QStringLiteral("import socket,sys\n"
                                         "s=socket.socket(socket.AF_UNIX)\n"
                                         "s.connect(sys.argv[1])\n"
                                         "try:\n"
                                         "    s.sendall(b'vexarin-ai://reset?token=stolen\\n')\n"
                                         "    answer=s.recv(8)\n"
                                         "except OSError:\n"
                                         "    answer=b''\n"
                                         "print(answer)\n"),
                          starts.paths.socket});
    ASSERT_TRUE(spinUntil([&] { return other.state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(other.readAllStandardOutput().trimmed(), QByteArray("b''")) << "no answer";
    EXPECT_TRUE(starts.links.isEmpty());
    EXPECT_EQ(starts.activations, 0);
}
