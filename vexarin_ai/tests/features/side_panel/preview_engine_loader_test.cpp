#include "vexarin_ai/features/side_panel/preview_engine.h"
#include "vexarin_ai/features/side_panel/preview_engine_loader.h"
#include "vexarin_ai/features/side_panel/preview_unavailable.h"
#include "vexarin_ai/features/side_panel/preview_view_factory.h"
#include "vexarin_ai/features/side_panel/sandboxed_preview.h"

#include "vexarin_ai/tests/support/answer_test_support.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using test::waitUntil;

// A preview made the way the side panel makes it, in a window of its own.
struct ShownPreview {
    QWidget window;
    SandboxedPreview *preview = nullptr;

    ShownPreview(const QString &page, AnswerContext context = {})
    {
        installSandboxedPreview();
        preview = qobject_cast<SandboxedPreview *>(previewViewFactory(page, context, &window));
        window.show();
    }
};

TEST(PreviewEngineLoaderTest, RefusesWhatIsNoEngine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile notALibrary(folder.filePath(QStringLiteral("libpreview_engine.so")));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("\x7f" "ELF but nothing after it");
    notALibrary.close();

    struct Case { const char *why; QString path; };
    const Case cases[] = {
        {"no library there", folder.filePath(QStringLiteral("missing/preview_engine"))},
        {"a file that is no library", notALibrary.fileName()},
        {"a Qt plug-in of another kind",
         QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqoffscreen.so")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PreviewEngineLoader::loadLibrary(c.path), nullptr);
    }
}

TEST(PreviewEngineLoaderTest, WithoutTheEnginesLibraryEveryPreviewShowsTheFallbackAndItIsLookedForOnce)
{
    if (PreviewEngineLoader::started())
        GTEST_SKIP() << "the engine of this process was looked for before; the test runs in a process of its own";
    const auto saved = previewViewFactory;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList tried;
    PreviewEngineLoader::options() = {
        .path = folder.filePath(QStringLiteral("data/preview_engine")),
        .load = [&tried](const QString &path) {
            tried.append(path);
            return PreviewEngineLoader::loadLibrary(path);
        },
    };
    for (const char *text : {"<p>one</p>", "<p>two</p>"}) {
        ShownPreview shown(QString::fromLatin1(text));
        ASSERT_TRUE(shown.preview);
        if (tried.isEmpty())
            EXPECT_TRUE(shown.preview->findChild<QWidget *>(QStringLiteral("preview-progress"))) << "until it is known";
        else
            EXPECT_TRUE(shown.preview->ready()) << "a later preview knows at once";
        ASSERT_TRUE(waitUntil([&] { return shown.preview->ready(); }));
        auto *fallback = qobject_cast<PreviewUnavailable *>(shown.preview->fallback());
        ASSERT_TRUE(fallback);
        EXPECT_EQ(fallback->page(), QString::fromLatin1(text));
        EXPECT_TRUE(fallback->findChild<QWidget *>(QStringLiteral("preview-unavailable-open")));
        EXPECT_FALSE(shown.preview->webView());
        EXPECT_FALSE(shown.preview->findChild<QWidget *>(QStringLiteral("preview-progress")));
    }
    EXPECT_EQ(tried, QStringList{folder.filePath(QStringLiteral("data/preview_engine"))});
    previewViewFactory = saved;
}

// An engine that shows each page in a plain widget and keeps the way back to the preview.
class FakeEngine : public PreviewEngine {
public:
    bool start() override { return ++starts == 1; }
    QWidget *createView(const QString &page, std::function<void(const QUrl &)> toBrowser, QWidget *parent) override
    {
        pages.append(page);
        this->toBrowser = std::move(toBrowser);
        return new QWidget(parent);
    }

    int starts = 0;
    QStringList pages;
    std::function<void(const QUrl &)> toBrowser;
};

TEST(PreviewEngineLoaderTest, TheEnginesViewShowsAndOnlyWebAddressesReachTheBrowser)
{
    if (PreviewEngineLoader::started())
        GTEST_SKIP() << "the engine of this process was looked for before; the test runs in a process of its own";
    const auto saved = previewViewFactory;
    FakeEngine engine;
    PreviewEngineLoader::options().load = [&engine](const QString &) -> PreviewEngine * { return &engine; };
    QList<QUrl> opened;
    AnswerContext context;
    context.openExternal = [&opened](const QUrl &url) { opened.append(url); };
    ShownPreview shown(QStringLiteral("<p>page</p>"), context);
    ASSERT_TRUE(waitUntil([&] { return shown.preview->ready(); }));
    ASSERT_TRUE(shown.preview->webView());
    EXPECT_EQ(shown.preview->webView()->objectName(), QStringLiteral("preview-web-view"));
    EXPECT_FALSE(shown.preview->fallback());
    EXPECT_EQ(engine.pages, QStringList{QStringLiteral("<p>page</p>")});
    EXPECT_EQ(engine.starts, 1);

    for (const char *address : {"https://example.org/docs", "http://example.org/", "file:///etc/hostname",
                                "javascript:alert(1)", "https:///no-host", "data:text/html,x", ""})
        engine.toBrowser(QUrl(QString::fromLatin1(address)));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/docs")),
                                   QUrl(QStringLiteral("http://example.org/"))}));

    // The view's way back outlives nothing: after the preview has gone it does nothing.
    delete shown.preview;
    engine.toBrowser(QUrl(QStringLiteral("https://example.org/late")));
    EXPECT_EQ(opened.size(), 2);
    previewViewFactory = saved;
}

} // namespace
} // namespace lumaroq
