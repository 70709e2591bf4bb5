#include "vexarin_ai/features/chat/answer/open_preview.h"
#include "vexarin_ai/features/chat/markdown/preview_page.h"

#include <QDesktopServices>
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

// Stands in for the browser that the system would start for a page.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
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
    Browser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    test::await(openPreview(QStringLiteral("<p>one</p>")));
    test::await(openPreview(QStringLiteral("<p>two</p>")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(browser.opened.size(), 2);
    for (const QUrl &page : browser.opened)
        EXPECT_TRUE(QFile::exists(page.toLocalFile()));
    removeWrittenPreviews();
    for (const QUrl &page : browser.opened)
        EXPECT_FALSE(QFile::exists(page.toLocalFile()));
    EXPECT_TRUE(QFile::exists(recent)) << "a page this run did not open stays";
}

} // namespace
} // namespace lumaroq

#include "open_preview_test.moc"
