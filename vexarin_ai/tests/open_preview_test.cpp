#include "vexarin_ai/features/chat/open_preview.h"
#include "vexarin_ai/features/chat/markdown/preview_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace
} // namespace lumaroq
