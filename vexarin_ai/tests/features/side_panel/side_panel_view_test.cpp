#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"
#include "vexarin_ai/features/chat/answer/open_preview.h"
#include "vexarin_ai/features/side_panel/panel_header.h"
#include "vexarin_ai/features/side_panel/preview_unavailable.h"
#include "vexarin_ai/features/side_panel/preview_view_factory.h"
#include "vexarin_ai/features/side_panel/save_code_file.h"
#include "vexarin_ai/features/side_panel/side_panel_view.h"

#include "vexarin_ai/tests/support/answer_test_support.h"
#include "vexarin_ai/tests/support/manual_copied_clock.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTextCursor>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lumaroq {
namespace {

using test::waitUntil;

// Puts a program-wide function back when the test ends.
template<typename T>
struct Restore {
    T &slot;
    T saved = slot;
    ~Restore() { slot = saved; }
};

// A view in a window with a snack-bar host, as the shell shows it.
struct PanelWindow {
    SidePanelController panel;
    QWidget window;
    VexarinSnackBarHost *host;
    SidePanelView *view;
    int closes = 0;

    PanelWindow() : host(nullptr), view(nullptr)
    {
        window.resize(520, 640);
        view = new SidePanelView(panel, [this] { ++closes; }, AnswerContext(), &window);
        view->resize(window.size());
        host = new VexarinSnackBarHost(&window);
        window.show();
    }
    template<typename T = QToolButton>
    T *find(const char *key) const
    {
        return view->findChild<T *>(QString::fromLatin1(key));
    }
    bool shown(const char *key) const
    {
        QWidget *w = find<QWidget>(key);
        return w && w->isVisibleTo(&window);
    }
};

TEST(SidePanelViewTest, HeaderButtonsAndTabsFollowTheContent)
{
    PanelWindow w;
    EXPECT_FALSE(w.find<PanelHeader>("panel-title")) << "a closed panel shows nothing";
    EXPECT_FALSE(w.shown("panel-code"));

    struct Case { const char *language; bool preview; bool browser; bool tabs; bool previewShown; };
    const Case cases[] = {
        {"python", true, false, false, false},
        {"html", false, true, true, false},
        {"html", true, true, true, true},
        {"svg", true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        w.panel.open(QStringLiteral("<svg/>"), QString::fromLatin1(c.language), c.preview, QString::fromLatin1(c.language));
        for (const char *key : {"panel-copy", "panel-save", "panel-close"})
            EXPECT_TRUE(w.shown(key)) << key;
        EXPECT_EQ(w.shown("panel-browser"), c.browser) << "present exactly when previewable, whatever the tab";
        EXPECT_EQ(w.shown("panel-tab-code"), c.tabs);
        EXPECT_EQ(w.shown("panel-tab-preview"), c.tabs);
        EXPECT_EQ(w.shown("panel-preview"), c.previewShown);
        EXPECT_EQ(w.shown("panel-code"), !c.previewShown);
    }
    auto *title = w.view->findChild<QWidget *>(QStringLiteral("panel-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(w.find("panel-close")->toolTip(), QStringLiteral("Close (Esc)"));
    EXPECT_EQ(w.find("panel-save")->toolTip(), QStringLiteral("Save as file"));
    EXPECT_EQ(w.find("panel-browser")->toolTip(), QStringLiteral("Open in browser"));

    w.find("panel-close")->click();
    EXPECT_EQ(w.closes, 1) << "the close button runs the action the view was given";
}

TEST(SidePanelViewTest, TabChipsSwitchAndThePreviewStartsAnewEachTime)
{
    Restore<PreviewViewFactory> restore{previewViewFactory};
    QStringList built;
    previewViewFactory = [&built](const QString &page, const AnswerContext &, QWidget *parent) {
        built.append(page);
        auto *w = new QWidget(parent);
        w->setObjectName(QStringLiteral("fake-preview"));
        return w;
    };
    PanelWindow w;
    w.panel.open(QStringLiteral("<b>x</b>"), QStringLiteral("html"), false, QStringLiteral("html"));
    auto *codeTab = w.find<PanelTabChip>("panel-tab-code");
    auto *previewTab = w.find<PanelTabChip>("panel-tab-preview");
    ASSERT_TRUE(codeTab && previewTab);
    EXPECT_TRUE(codeTab->isChecked());
    EXPECT_FALSE(previewTab->isChecked());
    EXPECT_TRUE(built.isEmpty());

    previewTab->click();
    EXPECT_EQ(w.panel.tab(), SidePanelTab::preview);
    EXPECT_TRUE(previewTab->isChecked());
    EXPECT_FALSE(codeTab->isChecked());
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built[0], QStringLiteral("<!doctype html><meta charset=\"utf-8\">\n<b>x</b>"));
    EXPECT_TRUE(w.view->preview()->findChild<QWidget *>(QStringLiteral("fake-preview")));

    previewTab->click(); // the selected tab again changes nothing
    EXPECT_EQ(built.size(), 1);

    codeTab->click();
    EXPECT_FALSE(w.view->preview());
    previewTab->click();
    EXPECT_EQ(built.size(), 2) << "back on the preview, the page starts in a fresh view";

    w.panel.open(QStringLiteral("<i>y</i>"), QStringLiteral("html"), true, QStringLiteral("html"));
    EXPECT_EQ(built.size(), 3) << "another page gets a fresh view";
}

TEST(SidePanelViewTest, CodeIsHighlightedUnwrappedAndReadOnly)
{
    PanelWindow w;
    const QString longLine = QStringLiteral("x = 1  # ") + QString(400, QLatin1Char('y'));
    w.panel.open(QStringLiteral("def f():\n    return 1\n") + longLine, QStringLiteral("python"), false,
                 QStringLiteral("python"));
    auto *code = w.view->codeView();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->objectName(), QStringLiteral("panel-code"));
    EXPECT_EQ(code->toPlainText(), QStringLiteral("def f():\n    return 1\n") + longLine);
    EXPECT_TRUE(code->isReadOnly());
    EXPECT_EQ(code->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_TRUE(code->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(waitUntil([&] { return w.view->highlighted(); }));
    EXPECT_EQ(code->toPlainText(), QStringLiteral("def f():\n    return 1\n") + longLine);
    // Highlighting gave the keyword another colour than the name after it.
    QTextCursor c(code->document());
    c.setPosition(1);
    const QColor keyword = c.charFormat().foreground().color();
    c.setPosition(5);
    EXPECT_NE(keyword, c.charFormat().foreground().color());
    EXPECT_TRUE(waitUntil([&] { return code->horizontalScrollBar()->maximum() > 0; }))
        << "the long line runs on and scrolls sideways";
}

TEST(SidePanelViewTest, CodeIsSetAsTheAnswersCodeBlocksSetIt)
{
    PanelWindow w;
    w.panel.open(QStringLiteral("if a -> b:\n    c <= d\n    e == f"), QStringLiteral("python"), false,
                 QStringLiteral("python"));
    QTextDocument *doc = w.view->codeView()->document();
    const MarkdownStyleSheet style = MarkdownStyleSheet::of(AppTheme::light(), {});
    EXPECT_EQ(doc->defaultFont(), style.code);
    EXPECT_TRUE(doc->defaultFont().styleStrategy() & QFont::PreferNoShaping);

    // Baselines 1.5 times the code's size apart, not 1.5 times the face's own (taller) line spacing.
    const QTextBlock first = doc->firstBlock();
    const QTextBlock second = first.next();
    ASSERT_TRUE(first.layout() && second.layout() && first.layout()->lineCount() == 1);
    const qreal pitch = doc->documentLayout()->blockBoundingRect(second).top()
        - doc->documentLayout()->blockBoundingRect(first).top();
    EXPECT_NEAR(pitch, style.codeLineHeight, 1.0);

    // Each sign keeps its own glyph: shaped, the face draws "->" as an arrow.
    const QRawFont face = QRawFont::fromFont(doc->defaultFont());
    QTextLayout line(first.text(), doc->defaultFont());
    line.beginLayout();
    line.createLine();
    line.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    QList<quint32> drawn;
    for (const QGlyphRun &run : runs)
        drawn += run.glyphIndexes();
    const QList<quint32> typed = face.glyphIndexesForString(first.text());
    EXPECT_EQ(drawn, typed);
}

TEST(SidePanelViewTest, CodeShowsFromItsStartWhateverItsLastLine)
{
    Restore<PreviewViewFactory> restore{previewViewFactory};
    previewViewFactory = [](const QString &, const AnswerContext &, QWidget *parent) { return new QWidget(parent); };
    PanelWindow w;
    QString page = QStringLiteral("<p>a</p>\n");
    for (int i = 0; i < 80; ++i)
        page += QStringLiteral("<p>line %1</p>\n").arg(i);
    page += QStringLiteral("<p>") + QString(400, QLatin1Char('z')) + QStringLiteral("</p>"); // no newline after it
    w.panel.open(page, QStringLiteral("html"), true, QStringLiteral("html"));
    ASSERT_TRUE(w.view->preview());
    w.find<PanelTabChip>("panel-tab-code")->click();
    QTextEdit *code = w.view->codeView();
    ASSERT_TRUE(code->isVisible());
    EXPECT_TRUE(waitUntil([&] { return w.view->highlighted(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(code->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(code->verticalScrollBar()->value(), 0);
    EXPECT_GT(code->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(code->verticalScrollBar()->maximum(), 0);
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Right);
    EXPECT_EQ(code->horizontalScrollBar()->value(), 0) << "a key starts at the top left, not at the end";
    EXPECT_EQ(code->verticalScrollBar()->value(), 0);
}

TEST(SidePanelViewTest, CopyKeepsItsCopiedStateTwoSecondsAfterTheLastCopy)
{
    using namespace std::chrono_literals;
    test::ManualCopiedClock clock;
    Restore<std::function<bool(const QString &)>> restore{writeCodeToClipboard};
    QStringList copied;
    writeCodeToClipboard = [&copied](const QString &text) {
        copied.append(text);
        return true;
    };
    PanelWindow w;
    w.panel.open(QStringLiteral("print(1)"), QStringLiteral("python"), false, QStringLiteral("python"));
    auto *copy = w.find("panel-copy");
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy"));

    copy->click();
    EXPECT_EQ(copied, QStringList{QStringLiteral("print(1)")});
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copied"));
    clock.advance(1000ms);
    ASSERT_EQ(copy->toolTip(), QStringLiteral("Copied"));
    copy->click();
    clock.advance(1999ms); // three seconds after the first copy
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copied")) << "the second copy restarted the two seconds";
    clock.advance(1ms);
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy")) << "two seconds after the second copy";
    EXPECT_EQ(copied.size(), 2);
}

TEST(SidePanelViewTest, ClosingEndsTheCopiedState)
{
    Restore<std::function<bool(const QString &)>> restore{writeCodeToClipboard};
    writeCodeToClipboard = [](const QString &) { return true; };
    PanelWindow w;
    w.panel.open(QStringLiteral("a"), std::nullopt, false, QStringLiteral("Code"));
    w.find("panel-copy")->click();
    EXPECT_EQ(w.find("panel-copy")->toolTip(), QStringLiteral("Copied"));
    w.panel.close();
    w.panel.open(QStringLiteral("b"), std::nullopt, false, QStringLiteral("Code"));
    EXPECT_EQ(w.find("panel-copy")->toolTip(), QStringLiteral("Copy"));
}

TEST(SidePanelViewTest, SaveSuggestsANameAndReportsTheOutcome)
{
    Restore<decltype(saveCodeFile)> restore{saveCodeFile};
    struct Case {
        const char *why;
        std::optional<QString> language;
        std::function<std::optional<QString>()> answer; // may throw
        const char *name;
        std::optional<QString> snack;
    };
    const Case cases[] = {
        {"html code saved", QStringLiteral("html"), [] { return std::optional<QString>(QStringLiteral("/x/code.html")); },
         "code.html", QStringLiteral("File saved")},
        {"no language, cancelled", std::nullopt, [] { return std::optional<QString>(); }, "code.txt", std::nullopt},
        {"a failure shows its own text", QStringLiteral("C++"),
         []() -> std::optional<QString> { throw std::runtime_error("Permission denied"); }, "code.cpp",
         QStringLiteral("Permission denied")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QString name;
        QByteArray bytes;
        saveCodeFile = [&, answer = c.answer](QString suggested, QByteArray data) -> QCoro::Task<std::optional<QString>> {
            name = suggested;
            bytes = data;
            co_return answer();
        };
        PanelWindow w;
        w.host->showSnackBar(QStringLiteral("something else"));
        w.panel.open(QStringLiteral("héllo"), c.language, false, QStringLiteral("t"));
        w.find("panel-save")->click();
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_EQ(bytes, QStringLiteral("héllo").toUtf8());
        if (c.snack) {
            EXPECT_TRUE(waitUntil([&] { return w.host->text() == *c.snack; }, 20000)) << w.host->text().toStdString();
        } else {
            QTest::qWait(50);
            EXPECT_EQ(w.host->text(), QStringLiteral("something else")) << "a cancelled save shows nothing";
        }
        ASSERT_TRUE(w.panel.content()) << "the panel stays as it was";
    }
}

TEST(SidePanelViewTest, TheDefaultSaveReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.py"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer text");
    }
    writeCodeFile(path, QByteArrayLiteral("print(1)\n"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArrayLiteral("print(1)\n"));
    EXPECT_THROW(writeCodeFile(dir.filePath(QStringLiteral("missing/code.py")), "x"), std::runtime_error);
}

TEST(PreviewUnavailableTest, OffersThePageInTheBrowser)
{
    Restore<decltype(openPreview)> restore{openPreview};
    QStringList opened;
    openPreview = [&opened](QString page) -> QCoro::Task<> {
        opened.append(page);
        co_return;
    };
    PreviewUnavailable fallback(QStringLiteral("<p>page</p>"), AppStrings());
    auto *text = fallback.findChild<QLabel *>(QStringLiteral("preview-unavailable-text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Preview needs Microsoft Edge WebView2"));
    auto *open = fallback.findChild<QPushButton *>(QStringLiteral("preview-unavailable-open"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("Open in browser"));
    open->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("<p>page</p>")});
}

TEST(PreviewUnavailableTest, IsWhatAProgramWithoutTheWebViewPreviews)
{
    PanelWindow w;
    w.panel.open(QStringLiteral("<svg/>"), QStringLiteral("svg"), true, QStringLiteral("svg"));
    ASSERT_TRUE(w.view->preview());
    auto *fallback = w.view->preview()->findChild<PreviewUnavailable *>(QStringLiteral("preview-unavailable"));
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->page().contains(QLatin1String("<svg/>")));
}

} // namespace
} // namespace lumaroq
