#include "vexarin_ai/bridge/local_files/confined_folder.h"

#include "vexarin_ai/bridge/local_files/workspace_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumaroq;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The guard checks a path and the file work comes later: a link put into the path in between must
// be refused, never followed.
TEST(ConfinedFolderTest, ALinkSwappedInAfterTheCheckIsRefused)
{
    enum class Use { writeIntoFolder, writeOverFile, readFile, createBelow };
    struct Case {
        const char *why;
        Use use;
        const char *swapped; // the part of the path replaced by a link to outside
        const char *path;    // below the workspace
    };
    const Case cases[] = {
        {"the folder of a write", Use::writeIntoFolder, "sub", "sub/f.txt"},
        {"the file of a write", Use::writeOverFile, "sub/f.txt", "sub/f.txt"},
        {"the file of a read", Use::readFile, "sub/f.txt", "sub/f.txt"},
        {"a folder above the file", Use::writeIntoFolder, "sub", "sub/deeper/f.txt"},
        {"a parent that the write would create", Use::createBelow, "sub/new", "sub/new/more/f.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        const QString base = QDir(dir.path()).canonicalPath();
        const QString ws = base + "/ws", outside = base + "/outside";
        ASSERT_TRUE(QDir().mkpath(ws + "/sub/deeper"));
        ASSERT_TRUE(QDir().mkpath(outside + "/deeper"));
        put(ws + "/sub/f.txt", "inside");
        put(ws + "/sub/deeper/f.txt", "inside");
        put(outside + "/f.txt", "outside");
        put(outside + "/deeper/f.txt", "outside");

        const QString checked = WorkspaceGuard({ws}).resolveNow(QString::fromLatin1(c.path));
        ASSERT_EQ(checked, ws + "/" + c.path);

        const QString swapped = ws + "/" + c.swapped;
        QDir(swapped).removeRecursively();
        QFile::remove(swapped);
        ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(swapped).constData()), 0);

        const qsizetype cut = checked.lastIndexOf('/');
        const QString parent = checked.left(cut);
        const QByteArray name = QFile::encodeName(checked.mid(cut + 1));
        try {
            switch (c.use) {
            case Use::writeIntoFolder:
            case Use::createBelow:
                ConfinedFolder::open(parent, true)->replaceFile(name, "changed", checked);
                break;
            case Use::writeOverFile:
                ConfinedFolder::open(parent)->replaceFile(name, "changed", checked);
                break;
            case Use::readFile:
                ConfinedFolder::open(parent)->openFile(name, checked);
                break;
            }
            ADD_FAILURE() << "the swapped link was followed";
        } catch (const FileFailure &failure) {
            EXPECT_TRUE(failure.text().startsWith("The path changed after it was checked (a link appeared in it); nothing was done ("))
                << failure.what();
        }
        EXPECT_EQ(contentOf(outside + "/f.txt"), "outside");
        EXPECT_EQ(contentOf(outside + "/deeper/f.txt"), "outside");
        EXPECT_FALSE(QFileInfo::exists(outside + "/more"));
    }
}

TEST(ConfinedFolderTest, ReplacingAFileKeepsItsPermissionsAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    put(base + "/run.sh", "echo old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(base + "/run.sh").constData(), 0750), 0);

    const auto folder = ConfinedFolder::open(base);
    ASSERT_TRUE(folder);
    folder->replaceFile("run.sh", "echo new\n", base + "/run.sh");
    EXPECT_EQ(contentOf(base + "/run.sh"), "echo new\n");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(base + "/run.sh").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {"run.sh"});

    // A write that cannot happen leaves the old content whole.
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0500), 0);
    if (::geteuid() != 0) {
        EXPECT_THROW(folder->replaceFile("run.sh", "lost?", base + "/run.sh"), FileFailure);
        EXPECT_EQ(contentOf(base + "/run.sh"), "echo new\n");
    }
    ::chmod(QFile::encodeName(base).constData(), 0700);
}
