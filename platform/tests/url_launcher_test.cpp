#include "platform/url_launcher/url_launcher.h"

#include "testing/async_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using lumaroq::launchUrlWith;
using lumaroq::test::await;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

// An opener of the test's own: a shell script that notes its address and its pid beside it, then does what it is told.
struct Opener {
    QTemporaryDir folder;
    QString path;

    explicit Opener(const QString &then)
    {
        path = folder.filePath(QStringLiteral("opener"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1/address'\necho $$ > '%1/pid'\n%2\n")
                         .arg(folder.path(), then)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString noted(const char *name) const
    {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
};

} // namespace

TEST(UrlLauncherTest, OpenedOnlyWhenTheSystemsOpenerDidNotFail)
{
    struct Case { const char *why; const char *then; bool opened; };
    const Case cases[] = {
        {"an application took the address", "exit 0", true},
        {"no application opens it (xdg-open's 'no method available')", "exit 3", false},
        {"the application failed to open it", "exit 4", false},
        {"ended by a signal", "kill -9 $$", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Opener opener(QString::fromLatin1(c.then));
        const QUrl address(QStringLiteral("https://auth.example.org/drive?state=a%20b"));
        EXPECT_EQ(await(launchUrlWith(opener.path, address, 20s)), c.opened);
        EXPECT_EQ(opener.noted("address"), QStringLiteral("https://auth.example.org/drive?state=a%20b"));
    }
}

TEST(UrlLauncherTest, ALocalFileGoesAsItsPathAndAMissingOpenerOpensNothing)
{
    Opener opener(QStringLiteral("exit 0"));
    const QString page = opener.folder.filePath(QStringLiteral("a page.html"));
    EXPECT_TRUE(await(launchUrlWith(opener.path, QUrl::fromLocalFile(page), 20s)));
    EXPECT_EQ(opener.noted("address"), page);

    EXPECT_FALSE(await(launchUrlWith(opener.folder.filePath(QStringLiteral("missing")), QUrl::fromLocalFile(page), 20s)));
}

// A browser run in the opener's place keeps it until the browser ends: past the wait that counts as opened, and the
// opener is left running.
TEST(UrlLauncherTest, AnOpenerStillRunningAfterTheWaitHasOpenedItAndRunsOn)
{
    Opener opener(QStringLiteral("exec sleep 60"));
    EXPECT_TRUE(await(launchUrlWith(opener.path, QUrl(QStringLiteral("https://example.org")), 300ms)));
    ASSERT_TRUE(spinUntil([&] { return !opener.noted("pid").isEmpty(); }));
    const pid_t pid = opener.noted("pid").toInt();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0) << "the opener still runs";
    ::kill(pid, SIGTERM);
}
