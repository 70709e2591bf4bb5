#include "vexarin_ai/features/chat/answer/open_preview.h"
#include "vexarin_ai/features/chat/markdown/preview_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "testing/async_test.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lumaroq {
namespace {

// The system temporary folder of these tests: a fresh one, so that the preview folder is made anew.
struct TempRoot {
    TempRoot() : saved(qgetenv("TMPDIR")) { qputenv("TMPDIR", dir.path().toLocal8Bit()); }
    ~TempRoot() { qputenv("TMPDIR", saved); }
    QTemporaryDir dir;
    QByteArray saved;
};

TEST(OpenPreviewTest, WritesEachPageToANewFileInAPrivateFolder)
{
    TempRoot root;
    const QString folder = previewFolder();
    EXPECT_TRUE(folder.startsWith(root.dir.path() + QStringLiteral("/vexarin-ai-preview")));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString a = writePreviewFile(QStringLiteral("<p>\u00E9</p>"), folder);
    const QString b = writePreviewFile(QStringLiteral("<p>2</p>"), folder);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(QLatin1String(".html")));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("<p>\u00E9</p>"));
    EXPECT_EQ(QFile::permissions(a) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST(OpenPreviewTest, RefusesAFolderOthersCanReachOrALink)
{
    TempRoot root;
    const QString path = QDir::tempPath() + QStringLiteral("/vexarin-ai-preview-") + QString::number(::getuid());
    ASSERT_TRUE(QDir().mkpath(path));
    ::chmod(QFile::encodeName(path).constData(), 0777);
    EXPECT_THROW(previewFolder(), std::runtime_error);
    ASSERT_TRUE(QDir(path).removeRecursively());
    // A link planted in its place is not followed.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), path));
    EXPECT_THROW(previewFolder(), std::runtime_error);
}

TEST(OpenPreviewTest, AMermaidPageGetsTheLibraryBesideIt)
{
    TempRoot root;
    const QString folder = previewFolder();
    const auto page = previewPage(QStringLiteral("graph TD\n A-->B"), QStringLiteral("mermaid"));
    ASSERT_TRUE(page);
    const QString path = writePreviewFile(*page, folder);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(written.contains(QLatin1String("<script src=\"mermaid-11.4.1.min.js\"></script>")));
    EXPECT_FALSE(written.contains(QLatin1String("://")));
    QFile library(folder + QStringLiteral("/mermaid-11.4.1.min.js"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_GT(library.size(), 1000000);
    // A second page reuses the library.
    EXPECT_NO_THROW(writePreviewFile(*page, folder));
}

// Stands in for the system's opener (xdg-open) that the launcher runs for a page: first on the path, it notes each
// address it is given and ends with the code it was told.
struct SystemOpener {
    explicit SystemOpener(int code) : savedPath(qgetenv("PATH"))
    {
        QFile script(dir.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                         .arg(dir.filePath(QStringLiteral("opened")))
                         .arg(code)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toLocal8Bit() + ':' + savedPath);
    }
    ~SystemOpener() { qputenv("PATH", savedPath); }

    QList<QUrl> opened() const
    {
        QFile log(dir.filePath(QStringLiteral("opened")));
        QList<QUrl> pages;
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray &line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    pages.append(QUrl::fromLocalFile(QString::fromLocal8Bit(line)));
        return pages;
    }

    QTemporaryDir dir;
    QByteArray savedPath;
};

TEST(OpenPreviewTest, PagesLastOnlyAsLongAsTheRunThatWroteThem)
{
    TempRoot root;
    const QString folder = previewFolder();
    // Left by an earlier run: its pages go at the start, other files stay.
    const QString old = writePreviewFile(QStringLiteral("<p>old</p>"), folder);
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QFile other(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const QString recent = writePreviewFile(QStringLiteral("<p>recent</p>"), folder);
    removeLeftoverPreviews(folder, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(recent)) << "only what was there before the start";
    EXPECT_TRUE(other.exists());

    // This run's pages stay while the browser may read them, and go when the program ends.
    SystemOpener system(0);
    test::await(openPreview(QStringLiteral("<p>one</p>")));
    test::await(openPreview(QStringLiteral("<p>two</p>")));
    const QList<QUrl> opened = system.opened();
    ASSERT_EQ(opened.size(), 2);
    for (const QUrl &page : opened)
        EXPECT_TRUE(QFile::exists(page.toLocalFile()));
    removeWrittenPreviews();
    for (const QUrl &page : opened)
        EXPECT_FALSE(QFile::exists(page.toLocalFile()));
    EXPECT_TRUE(QFile::exists(recent)) << "a page this run did not open stays";
}

// The system's opener ends with xdg-open's "no method available for opening": the page was written, and its address
// comes with the failure for the user to open it.
TEST(OpenPreviewTest, APageNoApplicationOpenedFailsWithItsAddress)
{
    TempRoot root;
    SystemOpener system(3);
    try {
        test::await(openPreview(QStringLiteral("<p>one</p>")));
        ADD_FAILURE() << "the page counts as opened";
    } catch (const PreviewNotOpened &e) {
        ASSERT_EQ(system.opened().size(), 1);
        EXPECT_EQ(e.address, system.opened().front());
        EXPECT_TRUE(QFile::exists(e.address.toLocalFile()));
    }
    removeWrittenPreviews();
}

} // namespace
} // namespace lumaroq
