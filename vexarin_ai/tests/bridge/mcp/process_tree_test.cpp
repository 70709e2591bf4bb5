#include "vexarin_ai/bridge/mcp/process_tree.h"

#include "testing/async_test.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

using namespace lumaroq;

TEST(ProcessTreeTest, EndsTheChildAndWhatItStarted)
{
    QProcess shell;
    runInOwnProcessGroup(shell);
    // The shell starts a grandchild and reports its pid, then both wait.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $!; wait")});
    ASSERT_TRUE(shell.waitForStarted());
    ASSERT_TRUE(shell.waitForReadyRead(20000));
    const qint64 grandchild = shell.readLine().trimmed().toLongLong();
    ASSERT_GT(grandchild, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(grandchild), 0), 0);

    killProcessTree(shell.processId());
    ASSERT_TRUE(shell.waitForFinished(20000));
    EXPECT_TRUE(test::spinUntil([&] { return ::kill(static_cast<pid_t>(grandchild), 0) != 0; }));
}
