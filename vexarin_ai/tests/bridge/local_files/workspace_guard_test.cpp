#include "vexarin_ai/bridge/local_files/workspace_guard.h"

#include "testing/async_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace lumaroq;

namespace {

// What normalize gives: the normalised path, or the refusal's message.
QString normalized(const QString &path, PathFlavour flavour)
{
    try {
        return WorkspaceGuard::normalize(path, flavour);
    } catch (const PathRefused &refused) {
        return QStringLiteral("refused: ") + refused.message();
    }
}

QString resolved(const WorkspaceGuard &guard, const QString &path)
{
    try {
        return guard.resolveNow(path);
    } catch (const PathRefused &refused) {
        return QStringLiteral("refused: ") + refused.message();
    }
}

// A workspace folder and an outside folder beside it, both with their real paths.
class WorkspaceGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_base = QDir(m_dir.path()).canonicalPath();
        ws = m_base + QStringLiteral("/ws");
        outside = m_base + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(ws + QStringLiteral("/src")));
        ASSERT_TRUE(QDir().mkpath(outside));
        write(ws + QStringLiteral("/src/app.txt"), "app");
        write(outside + QStringLiteral("/secret.txt"), "secret");
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static void link(const QString &target, const QString &at)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }

    QTemporaryDir m_dir;
    QString m_base;
    QString ws;
    QString outside;
};

} // namespace

TEST_F(WorkspaceGuardTest, WindowsSyntaxRules)
{
    struct Case {
        const char *why;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {"forward slashes and case of the drive", " c:/Work/a/../b ", "C:\\Work\\b"},
        {"dot segments and doubled separators", "C:\\Work\\.\\x\\\\y\\", "C:\\Work\\x\\y"},
        {"the drive root alone", "D:\\", "D:\\"},
        {"empty", "   ", "refused: The path is empty."},
        {"a network path", "\\\\server\\share\\f",
         "refused: \"\\\\server\\share\\f\" is a network or device path; only folders on this PC inside the workspaces can be used."},
        {"no drive letter", "\\foo", "refused: \"\\foo\" has no drive letter; use a full path such as C:\\folder\\file.txt."},
        {"not absolute", "foo\\bar", "refused: \"foo\\bar\" is not an absolute path."},
        {"only the drive", "C:",
         "refused: \"C:\" is relative to the current folder of a drive; use a full path such as C:\\folder\\file.txt."},
        {"relative to the drive's folder", "C:foo",
         "refused: \"C:foo\" is relative to the current folder of a drive; use a full path such as C:\\folder\\file.txt."},
        {"an alternate data stream", "C:\\Work\\a:b",
         "refused: \"C:\\Work\\a:b\" contains \":\" (alternate data streams are not allowed)."},
        {"characters Windows refuses", "C:\\Work\\a?b",
         "refused: \"C:\\Work\\a?b\" contains characters Windows does not allow in file names."},
        {"a control character", QStringLiteral("C:\\Work\\a") + QChar(1),
         QStringLiteral("refused: \"C:\\Work\\a") + QChar(1) + "\" contains characters Windows does not allow in file names."},
        {"above the drive root", "C:\\Work\\a\\..\\..\\..", "refused: \"C:\\Work\\a\\..\\..\\..\" goes above the drive root."},
        {"a reserved device name", "C:\\Work\\con", "refused: \"C:\\Work\\con\": \"con\" is a reserved device name on Windows."},
        {"reserved with an extension and in any case", "C:\\Nul.txt",
         "refused: \"C:\\Nul.txt\": \"Nul.txt\" is a reserved device name on Windows."},
        {"reserved with a superscript digit", QStringLiteral("C:\\COM\u00b9"),
         QStringLiteral("refused: \"C:\\COM\u00b9\": \"COM\u00b9\" is a reserved device name on Windows.")},
        {"reserved console names", "C:\\x\\conout$", "refused: \"C:\\x\\conout$\": \"conout$\" is a reserved device name on Windows."},
        {"reserved also with trailing blanks", "C:\\x\\nul  ", "refused: \"C:\\x\\nul  \": \"nul\" is a reserved device name on Windows."},
        {"reserved also with blanks before the extension", "C:\\x\\aux .txt",
         "refused: \"C:\\x\\aux .txt\": \"aux .txt\" is a reserved device name on Windows."},
        {"reserved also with trailing dots", "C:\\x\\lpt1..\\y",
         "refused: \"C:\\x\\lpt1..\\y\": \"lpt1..\" is a reserved device name on Windows."},
        {"a longer name is not reserved", "C:\\x\\console.txt", "C:\\x\\console.txt"},
        {"com without a digit is not reserved", "C:\\x\\com", "C:\\x\\com"},
        {"a final dot", "C:\\Work\\report.",
         "refused: \"C:\\Work\\report.\": \"report.\" ends with a dot or a space, which Windows drops; use the real name."},
        {"a final blank inside the path", "C:\\Work\\report \\x",
         "refused: \"C:\\Work\\report \\x\": \"report \" ends with a dot or a space, which Windows drops; use the real name."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(normalized(c.path, PathFlavour::windows), c.expected);
    }
}

TEST_F(WorkspaceGuardTest, PosixSyntaxRules)
{
    struct Case {
        const char *why;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {"dot segments collapse", "/home/a/./b/../c/", "/home/a/c"},
        {"backslashes are ordinary characters", "/home/a\\b", "/home/a\\b"},
        {"the root", "/", "/"},
        {"names Windows reserves are ordinary", "/x/con/report.", "/x/con/report."},
        {"empty", "", "refused: The path is empty."},
        {"relative", "a/b", "refused: \"a/b\" is not an absolute path."},
        {"above the root", "/a/../..", "refused: \"/a/../..\" goes above the root folder."},
        {"a zero character", QStringLiteral("/a") + QChar(0) + "b",
         QStringLiteral("refused: \"/a") + QChar(0) + "b\" contains a zero character, which file names cannot hold."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(normalized(c.path, PathFlavour::posix), c.expected);
    }
}

TEST_F(WorkspaceGuardTest, InsideTestsWholeNamesAndCaseOnlyWhereTheFileSystemIgnoresIt)
{
    struct Case {
        const char *why;
        QString path, root;
        PathFlavour flavour;
        bool inside;
    };
    const Case cases[] = {
        {"Windows ignores case", "c:\\work\\x", "C:\\Work", PathFlavour::windows, true},
        {"Windows takes slashes as separators", "C:/Work/x", "C:\\Work\\", PathFlavour::windows, true},
        {"the root itself", "C:\\Work", "c:\\work\\", PathFlavour::windows, true},
        {"a sibling with the root as prefix", "C:\\Workspace2\\x", "C:\\Workspace", PathFlavour::windows, false},
        {"below a drive root", "C:\\x", "C:\\", PathFlavour::windows, true},
        {"POSIX names are case-sensitive", "/Work/x", "/work", PathFlavour::posix, false},
        {"POSIX inside", "/work/x/y", "/work/", PathFlavour::posix, true},
        {"a POSIX prefix sibling", "/work2/x", "/work", PathFlavour::posix, false},
        {"below the POSIX root", "/etc", "/", PathFlavour::posix, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(WorkspaceGuard::isInside(c.path, c.root, c.flavour), c.inside);
    }
}

TEST_F(WorkspaceGuardTest, WindowsFinalPathsLoseTheirPrefixAndNeverLeadToTheNetwork)
{
    EXPECT_EQ(WorkspaceGuard::tidyWindowsFinalPath("\\\\?\\C:\\Work\\", "C:\\w"), QStringLiteral("C:\\Work"));
    EXPECT_EQ(WorkspaceGuard::tidyWindowsFinalPath("\\\\?\\C:\\", "C:\\w"), QStringLiteral("C:\\"));
    for (const QString &real : {QStringLiteral("\\\\?\\UNC\\srv\\share"), QStringLiteral("\\\\.\\pipe\\x"),
                               QStringLiteral("\\\\srv\\share")}) {
        SCOPED_TRACE(real.toStdString());
        EXPECT_THROW(WorkspaceGuard::tidyWindowsFinalPath(real, "C:\\w"), PathRefused);
    }
}

TEST_F(WorkspaceGuardTest, ResolvesInsideTheWorkspaces)
{
    link(ws + "/src", ws + "/inner-link");
    const WorkspaceGuard guard({ws});
    struct Case {
        const char *why;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {"a relative path is taken from the first workspace", "src/app.txt", ws + "/src/app.txt"},
        {"an absolute path", ws + "/src/app.txt", ws + "/src/app.txt"},
        {"a new file below a missing folder keeps the missing names", "new/deeper/f.txt", ws + "/new/deeper/f.txt"},
        {"dot segments that stay inside", ws + "/src/../src/./app.txt", ws + "/src/app.txt"},
        {"a link that stays inside resolves to its target", "inner-link/app.txt", ws + "/src/app.txt"},
        {"the workspace itself", ws + "/", ws},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(resolved(guard, c.path), c.expected);
    }
}

TEST_F(WorkspaceGuardTest, RefusesEveryWayOut)
{
    link(outside, ws + "/escape");
    link(outside + "/secret.txt", ws + "/secret-link.txt");
    link(ws + "/hop2", ws + "/hop1");
    link(outside, ws + "/hop2");
    link(ws + "/nowhere", ws + "/dangling");
    link(ws + "/loop-b", ws + "/loop-a");
    link(ws + "/loop-a", ws + "/loop-b");
    ASSERT_TRUE(QDir().mkpath(m_base + "/ws-sibling"));
    // A link elsewhere that points into the workspace: inside once resolved, but not as written.
    link(ws, m_base + "/back-door");
    const WorkspaceGuard guard({ws});
    const QString outsideText = QStringLiteral(" is outside the workspace folders (") + ws
                                + QStringLiteral("). Only paths inside them can be used.");
    struct Case {
        const char *why;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {"dot-dot out of the workspace", "../outside/secret.txt", "refused: \"../outside/secret.txt\"" + outsideText},
        {"dot-dot deep below", "src/../../outside", "refused: \"src/../../outside\"" + outsideText},
        {"an absolute path elsewhere", outside + "/secret.txt", "refused: \"" + outside + "/secret.txt\"" + outsideText},
        {"a sibling whose name begins with the workspace's", m_base + "/ws-sibling/x",
         "refused: \"" + m_base + "/ws-sibling/x\"" + outsideText},
        {"a folder link to outside", "escape/secret.txt", "refused: \"escape/secret.txt\"" + outsideText},
        {"a new file below a folder link to outside", "escape/new/f.txt", "refused: \"escape/new/f.txt\"" + outsideText},
        {"a file link to outside", "secret-link.txt", "refused: \"secret-link.txt\"" + outsideText},
        {"a chain of links that ends outside", "hop1/secret.txt", "refused: \"hop1/secret.txt\"" + outsideText},
        {"a link from elsewhere into the workspace", m_base + "/back-door/src/app.txt",
         "refused: \"" + m_base + "/back-door/src/app.txt\"" + outsideText},
        {"a dangling link", "dangling", "refused: Could not resolve \"dangling\": No such file or directory."},
        {"a new file below a dangling link", "dangling/f.txt", "refused: Could not resolve \"dangling/f.txt\": No such file or directory."},
        {"a loop of links", "loop-a", "refused: Could not resolve \"loop-a\": Too many levels of symbolic links."},
        {"above the root", "/../..", "refused: \"/../..\" goes above the root folder."},
        {"empty", " ", "refused: The path is empty."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(resolved(guard, c.path), c.expected);
    }
}

TEST_F(WorkspaceGuardTest, RootsAreTheUsableFoldersOnceEachInTheUsersOrder)
{
    link(ws, m_base + "/ws-link");
    write(m_base + "/plain-file", "x");
    const QString second = m_base + "/second";
    ASSERT_TRUE(QDir().mkpath(second));
    const WorkspaceGuard guard({m_base + "/missing", second, ws + "//", m_base + "/plain-file", m_base + "/ws-link",
                                ws + "/src/..", "relative/folder", ""});
    EXPECT_EQ(test::await(guard.canonicalRoots()), (QStringList {second, ws}));

    // A workspace stored through a link works below the link and below its target.
    const WorkspaceGuard linked({m_base + "/ws-link"});
    EXPECT_EQ(resolved(linked, m_base + "/ws-link/src/app.txt"), ws + "/src/app.txt");
    EXPECT_EQ(resolved(linked, ws + "/src/app.txt"), ws + "/src/app.txt");
    EXPECT_EQ(resolved(linked, "src/app.txt"), ws + "/src/app.txt");
}

TEST_F(WorkspaceGuardTest, WithoutAUsableWorkspaceEveryPathIsRefused)
{
    const WorkspaceGuard guard({m_base + "/gone"});
    EXPECT_TRUE(test::await(guard.canonicalRoots()).isEmpty());
    try {
        test::await(guard.resolve(ws + "/src/app.txt"));
        FAIL() << "resolved without a workspace";
    } catch (const PathRefused &refused) {
        EXPECT_EQ(refused.message(), QStringLiteral("No workspace folder is available on this PC. The person can add one "
                                                    "in Lumaroq \u2192 Settings \u2192 Desktop bridge \u2192 Local files and terminal."));
        EXPECT_EQ(refused.toString(), "PathRefused(" + refused.message() + ")");
    }
    EXPECT_EQ(test::await(WorkspaceGuard({ws}).resolve("src/app.txt")), ws + "/src/app.txt");
}
