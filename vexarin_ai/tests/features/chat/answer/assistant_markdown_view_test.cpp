#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/markdown_text_view.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"

#include "vexarin_ai/tests/support/answer_test_support.h"

#include <QGridLayout>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using test::answerStyle;
using test::waitUntil;

Source source(qint64 n, const char *url, const char *title = "Title")
{
    Source s;
    s.n = n;
    s.url = QString::fromLatin1(url);
    s.title = QString::fromLatin1(title);
    s.site = QStringLiteral("site%1").arg(n);
    return s;
}

struct Answer {
    explicit Answer(const QString &text, const QList<Source> &sources = {}, int width = 640)
    {
        AnswerContext context;
        context.openExternal = [this](const QUrl &url) { opened.append(url); };
        view = std::make_unique<AssistantMarkdownView>(answerStyle(), sources, context);
        view->resize(width, 400);
        view->setText(text);
        view->show();
        view->resize(width, view->heightForWidth(width) > 0 ? view->heightForWidth(width) : view->sizeHint().height());
        QCoreApplication::processEvents();
    }
    QString plainText() const
    {
        QStringList parts;
        for (auto *v : view->findChildren<MarkdownTextView *>())
            parts.append(v->document()->toPlainText());
        return parts.join(QLatin1Char('\n'));
    }
    // Taps the link whose address is href; false when no such link is shown.
    bool tapLink(const QString &href)
    {
        for (auto *v : view->findChildren<MarkdownTextView *>()) {
            for (const auto &a : v->anchors()) {
                if (a.href == href) {
                    QTest::mouseClick(v, Qt::LeftButton, {}, a.rect.center().toPoint());
                    return true;
                }
            }
        }
        return false;
    }
    bool tapItem(const QString &key)
    {
        const auto item = view->findItem(key);
        if (!item)
            return false;
        QTest::mouseClick(item->widget, Qt::LeftButton, {}, item->rect.center().toPoint());
        return true;
    }

    std::unique_ptr<AssistantMarkdownView> view;
    QList<QUrl> opened;
};

TEST(AssistantMarkdownViewTest, OpensOnlyWebAndMailLinks)
{
    Answer a(QStringLiteral("[web](https://example.org/a) [ftp](ftp://example.org/f) [file](file:///etc/passwd) "
                            "[mail](mailto:ada@example.org) [rel](/local)\n\n"
                            "![](https://example.org/pic.png) ![a picture](ftp://example.org/pic.png)"));
    const QString text = a.plainText();
    // Images are never loaded: the address when the alternative text is empty, else that text.
    EXPECT_TRUE(text.contains(QLatin1String("https://example.org/pic.png"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("a picture")));
    for (const char *href : {"ftp://example.org/f", "file:///etc/passwd", "/local"})
        ASSERT_TRUE(a.tapLink(QString::fromLatin1(href))) << href;
    EXPECT_TRUE(a.opened.isEmpty());
    ASSERT_TRUE(a.tapLink(QStringLiteral("https://example.org/a")));
    ASSERT_TRUE(a.tapLink(QStringLiteral("mailto:ada@example.org")));
    ASSERT_TRUE(a.tapLink(QStringLiteral("https://example.org/pic.png")));
    // An ftp image is not tappable at all.
    EXPECT_FALSE(a.tapLink(QStringLiteral("ftp://example.org/pic.png")));
    EXPECT_EQ(a.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a")),
                                     QUrl(QStringLiteral("mailto:ada@example.org")),
                                     QUrl(QStringLiteral("https://example.org/pic.png"))}));
}

TEST(AssistantMarkdownViewTest, TagsAndRawHtmlShowAsText)
{
    Answer a(QStringLiteral("A <b>x</b> here\n\n<div>\n<i>block</i>\n</div>\n\n<script>alert(1)</script>\n"));
    const QString text = a.plainText();
    EXPECT_TRUE(text.contains(QLatin1String("A <b>x</b> here"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("<div>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("<i>block</i>")));
    EXPECT_TRUE(text.contains(QLatin1String("<script>alert(1)</script>")));
}

TEST(AssistantMarkdownViewTest, FencesBecomeCodeBlocks)
{
    Answer a(QStringLiteral("```Rust\nfn main() {}\n\n```\n\n    indented\n\n~~~\nno language\n~~~\n"));
    const auto blocks = a.view->findChildren<CodeBlock *>();
    ASSERT_EQ(blocks.size(), 3);
    // A text ending in two line breaks keeps one.
    EXPECT_EQ(blocks[0]->code(), QStringLiteral("fn main() {}\n"));
    EXPECT_EQ(blocks[0]->language(), QStringLiteral("Rust"));
    EXPECT_EQ(blocks[1]->code(), QStringLiteral("indented"));
    EXPECT_EQ(blocks[1]->language(), std::nullopt);
    EXPECT_EQ(blocks[2]->code(), QStringLiteral("no language"));
    // Dollar signs inside code are code.
    Answer b(QStringLiteral("`$x$` and\n\n```\n$$y$$\n```\n"));
    EXPECT_TRUE(b.view->itemKeys().isEmpty());
}

TEST(AssistantMarkdownViewTest, ListMarkersCarryTheirKeys)
{
    Answer a(QStringLiteral("1. one\n2. two\n   - inner\n   1. nested\n\n- [ ] open\n- [x] done\n\ntext\n\n"
                            "3. three\n4. four\n"));
    for (const char *key : {"list-number-0-0", "list-number-0-1", "list-number-1-0"})
        EXPECT_TRUE(a.view->findChild<QWidget *>(QString::fromLatin1(key))) << key;
    // A list that starts at 3 goes on counting from there; its keys count its own items from 0.
    const auto later = a.view->findChildren<QWidget *>(QStringLiteral("list-number-0-1"));
    EXPECT_EQ(later.size(), 2);
    const QString text = a.plainText();
    EXPECT_TRUE(text.contains(QLatin1String("open")));
}

TEST(AssistantMarkdownViewTest, CitationChipsForLinkedSources)
{
    const QList<Source> sources{source(1, "https://one.example/"), source(7, ""), source(2, "https://two.example/")};
    Answer a(QStringLiteral("Cited [1] and [1, 7, 1] and [7] and [1][2] and [1][label] and [1](https://x.example/)."),
             sources);
    const QStringList keys = a.view->itemKeys();
    // [1], [1, 7, 1] (one chip for 1), [1][2] (two citations); not [1][label] nor the link.
    EXPECT_EQ(keys.count(QStringLiteral("citation-1")), 3) << keys.join(u',').toStdString();
    EXPECT_EQ(keys.count(QStringLiteral("citation-2")), 1);
    EXPECT_EQ(keys.count(QStringLiteral("citation-7")), 0);
    const QString text = a.plainText();
    EXPECT_TRUE(text.contains(QLatin1String("[7] and"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("[1][label]")));
    const auto chip = a.view->findItem(QStringLiteral("citation-1"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->toolTip, QStringLiteral("Title"));
    ASSERT_TRUE(a.tapItem(QStringLiteral("citation-1")));
    EXPECT_EQ(a.opened, QList<QUrl>{QUrl(QStringLiteral("https://one.example/"))});

    // Without linked sources a bracketed number is text.
    Answer plain(QStringLiteral("Cited [1]."), {source(1, "")});
    EXPECT_TRUE(plain.view->itemKeys().isEmpty());
    EXPECT_TRUE(plain.plainText().contains(QLatin1String("[1]")));
}

TEST(AssistantMarkdownViewTest, TwoLinkedSourcesOfOneNumberOpenTheLater)
{
    Answer a(QStringLiteral("See [1]."), {source(1, "https://first.example/"), source(1, "https://later.example/")});
    ASSERT_TRUE(a.tapItem(QStringLiteral("citation-1")));
    EXPECT_EQ(a.opened, QList<QUrl>{QUrl(QStringLiteral("https://later.example/"))});
}

TEST(AssistantMarkdownViewTest, FormulasInlineAndOnTheirOwnRow)
{
    Answer a(QStringLiteral("Inline $x^2$ and \\(y_1\\), prices $5 and $6.\n\n$$\n\\frac{a}{b}\n$$\n\n"
                            "Broken $\\frac{a}{$ here.\n"));
    const QStringList keys = a.view->itemKeys();
    EXPECT_TRUE(keys.contains(QStringLiteral("math-x^2"))) << keys.join(u',').toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("math-y_1")));
    EXPECT_EQ(keys.filter(QStringLiteral("math-5")).size(), 0);
    auto *row = a.view->findChild<QWidget *>(QStringLiteral("math-\\frac{a}{b}"));
    ASSERT_TRUE(row);
    auto &cache = MathCache::shared();
    EXPECT_TRUE(waitUntil([&] {
        return cache.formula(QStringLiteral("x^2"), false).state != MathCache::State::Pending
            && cache.formula(QStringLiteral("\\frac{a}{"), false).state != MathCache::State::Pending
            && cache.formula(QStringLiteral("\\frac{a}{b}"), true).state != MathCache::State::Pending;
    }));
    EXPECT_EQ(cache.formula(QStringLiteral("x^2"), false).state, MathCache::State::Ready);
    EXPECT_EQ(cache.formula(QStringLiteral("\\frac{a}{b}"), true).state, MathCache::State::Ready);
    // A TeX error shows the source with its delimiters, as wide as that text.
    EXPECT_EQ(cache.formula(QStringLiteral("\\frac{a}{"), false).state, MathCache::State::Failed);
    const auto broken = a.view->findItem(QStringLiteral("math-\\frac{a}{"));
    ASSERT_TRUE(broken);
    const QFontMetricsF fm(answerStyle().paragraph);
    EXPECT_NEAR(broken->rect.width(), fm.horizontalAdvance(QStringLiteral("$\\frac{a}{$")), 2.0);
}

TEST(AssistantMarkdownViewTest, AWideDisplayFormulaScrollsByItself)
{
    QString wide = QStringLiteral("$$");
    for (int i = 0; i < 60; ++i)
        wide += QStringLiteral("x_{%1} + ").arg(i);
    wide += QStringLiteral("y$$");
    Answer a(QStringLiteral("Before\n\n") + wide + QStringLiteral("\n\nAfter"), {}, 320);
    auto *row = a.view->findChild<MathDisplayRow *>();
    ASSERT_TRUE(row);
    const QString tex = wide.mid(2, wide.size() - 4);
    // Laid out or shown as its source on one line: either is wider than the answer.
    EXPECT_TRUE(waitUntil([&] { return MathCache::shared().formula(tex, true).state != MathCache::State::Pending; }));
    QCoreApplication::processEvents();
    a.view->resize(320, a.view->heightForWidth(320));
    QCoreApplication::processEvents();
    EXPECT_LE(row->width(), 320);
    EXPECT_LE(a.view->width(), 320);
    EXPECT_GT(row->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(row->widget()->width(), 320);
}

TEST(AssistantMarkdownViewTest, AGrowingAnswerKeepsItsFinishedBlocks)
{
    AnswerContext context;
    AssistantMarkdownView view(answerStyle(), {}, context);
    view.resize(600, 400);
    const QString start = QStringLiteral("# Title\n\nFirst paragraph.\n\n```python\nx = 1\n");
    view.setText(start);
    ASSERT_EQ(view.blockCount(), 3);
    const QList<QWidget *> before{view.blockAt(0), view.blockAt(1)};
    auto *code = view.findChild<CodeBlock *>();
    view.setText(start + QStringLiteral("y = 2\n"));
    EXPECT_EQ(view.lastRebuilt(), 1);
    // The open code block grew in place.
    EXPECT_EQ(view.findChild<CodeBlock *>(), code);
    EXPECT_EQ(code->code(), QStringLiteral("x = 1\ny = 2"));
    view.setText(start + QStringLiteral("y = 2\n```\n\nAfter the code."));
    EXPECT_EQ(view.blockCount(), 4);
    EXPECT_LE(view.lastRebuilt(), 2);
    EXPECT_EQ((QList<QWidget *>{view.blockAt(0), view.blockAt(1)}), before);
}

// What the view shows, block by block: each block widget's kind and text.
QStringList shownBlocks(const AssistantMarkdownView &view)
{
    QStringList out;
    for (int i = 0; i < view.blockCount(); ++i) {
        QWidget *w = view.blockAt(i);
        QString text;
        if (auto *code = qobject_cast<CodeBlock *>(w))
            text = code->code();
        for (auto *v : w->findChildren<MarkdownTextView *>())
            text += v->document()->toPlainText();
        if (auto *v = qobject_cast<MarkdownTextView *>(w))
            text += v->document()->toPlainText();
        out.append(w->property("markdownKind").toString() + QLatin1Char(':') + text);
    }
    return out;
}

TEST(AssistantMarkdownViewTest, AppendedDeltasShowWhatTheWholeTextShows)
{
    // A pair split between two deltas (the emoji) and deltas that end inside a fence, a table and a formula.
    const QString text = QStringLiteral(
        "# Title \U0001F600 ok\n\nSome *text* with $x^2$ and [a link](https://example.org).\n\n"
        "| a | b |\n|---|---|\n| 1 | 2 |\n\n```python\nx = 1\ny = 2\n```\n\n- one\n- two\n\nThe end.");
    for (const int size : {1, 2, 3, 7, 40}) {
        SCOPED_TRACE(size);
        AnswerContext context;
        AssistantMarkdownView streamed(answerStyle(), {}, context);
        for (qsizetype at = 0; at < text.size(); at += size)
            streamed.appendText(text.mid(at, size));
        AssistantMarkdownView whole(answerStyle(), {}, context);
        whole.setText(text);
        EXPECT_EQ(streamed.text(), text);
        EXPECT_EQ(shownBlocks(streamed), shownBlocks(whole));
        EXPECT_TRUE(shownBlocks(streamed).join(QString()).contains(QStringLiteral("\U0001F600")));
    }
}

// Everything a widget tree shows, in the order it shows it: each widget's class, kind and name, each text run's
// text with every format (as HTML), children in their layout's order (a grid's by row and column).
QString described(const QWidget *w)
{
    QString out = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
                  + w->property("markdownKind").toString() + QLatin1Char(' ') + w->objectName();
    if (auto *v = qobject_cast<const MarkdownTextView *>(w))
        out += QLatin1Char(' ') + v->document()->toHtml();
    QLayout *l = w->layout();
    if (!l)
        return out;
    QList<QWidget *> children;
    if (auto *grid = qobject_cast<QGridLayout *>(l)) {
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (QLayoutItem *item = grid->itemAtPosition(r, c); item && item->widget())
                    children.append(item->widget());
            }
        }
    } else {
        for (int i = 0; i < l->count(); ++i) {
            if (QWidget *child = l->itemAt(i)->widget())
                children.append(child);
        }
    }
    for (QWidget *child : children)
        out += QStringLiteral("\n[") + described(child) + QLatin1Char(']');
    return out;
}

TEST(AssistantMarkdownViewTest, ABlockUpdatedInPlaceLooksAsIfBuiltAnew)
{
    // Blocks that grow in place: a heading, a table whose rows fill cell by cell (one row short of cells, one
    // with a link), lists that gain items, nest and turn into tasks, a quote holding a list, a numbered list
    // that starts late; every character is a delta, so every half-written state is compared.
    const QString text = QStringLiteral(
        "## A *growing* heading\n\n"
        "| Batch | Median (ms) | p95 |\n|------:|:-----------:|-----|\n| 1 | **0.8** | 1.9 |\n| 16 | 2.1 |\n"
        "| 256 | [x](https://example.org) | 31 |\n\n"
        "- one\n- two\n  - nested *words*\n- [x] done\n- [ ] open\n\n"
        "> A quote with\n> - an item\n> - another\n\n"
        "7. seven\n8. eight\n\n   more of eight\n\nThe end.");
    AnswerContext context;
    AssistantMarkdownView streamed(answerStyle(), {}, context);
    streamed.resize(600, 400);
    streamed.show();
    for (qsizetype at = 0; at < text.size(); ++at) {
        streamed.appendText(text.mid(at, 1));
        AssistantMarkdownView whole(answerStyle(), {}, context);
        whole.setText(text.left(at + 1));
        ASSERT_EQ(described(&streamed), described(&whole)) << "after " << at + 1 << " characters";
    }
    // And the pixels, laid out at one width.
    AssistantMarkdownView whole(answerStyle(), {}, context);
    whole.setText(text);
    whole.show();
    for (AssistantMarkdownView *v : {&streamed, &whole}) {
        v->resize(600, v->heightForWidth(600));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(streamed.grab().toImage(), whole.grab().toImage());
}

// Streams answers with long tables after an earlier block in deltas of several sizes and compares each finished view,
// and for some sizes every half-written state, with a view of the same text given at once.
void expectStreamedTablesShowTheWholeText()
{
    // Every delta's parse frees the last one's tail, so a block of the new tail can come to lie where an old one lay.
    const auto answer = [](int rows) {
        QString text = QStringLiteral("Intro:\n\n| a | b | c | d |\n|---|---|---|---|\n");
        for (int r = 0; r < rows; ++r)
            text += QStringLiteral("| one | two | three | four |\n");
        return text + QStringLiteral("| last | row |\n\nEnd.");
    };
    AnswerContext context;
    for (const int rows : {10, 16}) {
        const QString text = answer(rows);
        AssistantMarkdownView whole(answerStyle(), {}, context);
        whole.setText(text);
        const QString expected = described(&whole);
        for (const int size : {1, 2, 3, 5, 7, 11}) {
            // The fault hangs on where the allocator puts things, so each size streams several times.
            for (int run = 0; run < 3; ++run) {
                SCOPED_TRACE(QStringLiteral("%1 rows, %2-character deltas, run %3").arg(rows).arg(size).arg(run)
                                 .toStdString());
                const bool everyState = run == 0 && (size == 3 || size == 7);
                AssistantMarkdownView streamed(answerStyle(), {}, context);
                for (qsizetype at = 0; at < text.size(); at += size) {
                    streamed.appendText(text.mid(at, size));
                    if (everyState && at + size < text.size()) {
                        AssistantMarkdownView fresh(answerStyle(), {}, context);
                        fresh.setText(streamed.text());
                        ASSERT_EQ(described(&streamed), described(&fresh)) << "after " << at + size << " characters";
                    }
                }
                ASSERT_EQ(described(&streamed), expected);
            }
        }
    }
}

TEST(AssistantMarkdownViewTest, AStreamedTableEndsWithTheCellsOfTheWholeText)
{
    expectStreamedTablesShowTheWholeText();
    if (qEnvironmentVariableIsSet("LUMAROQ_TEST_REUSING_ALLOCATOR"))
        return;
    // The address sanitizer holds freed memory back before it gives it out again, which hides a fault that rests on
    // addresses: the same streams run once more in a process of this test whose allocator reuses memory at once, as
    // a release build's does. Without the sanitizer the options do nothing and the child is one more run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMAROQ_TEST_REUSING_ALLOCATOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS"))
                                                   + QStringLiteral(":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AssistantMarkdownViewTest.AStreamedTableEndsWithTheCellsOfTheWholeText")});
    ASSERT_TRUE(child.waitForFinished(600000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

TEST(AssistantMarkdownViewTest, ALongStreamKeepsTheWidgetsOfItsFinishedBlocks)
{
    AnswerContext context;
    AssistantMarkdownView view(answerStyle(), {}, context);
    QString text;
    for (int n = 0; text.size() < 400000; ++n)
        text += QStringLiteral("Paragraph %1 %2\n\n").arg(n).arg(QStringLiteral("says a few words. ").repeated(25));
    view.appendText(text.left(4000));
    ASSERT_GT(view.blockCount(), 0);
    QWidget *first = view.blockAt(0);
    int worst = 0;
    // However far the stream goes, and however the parser stores what it took over, a delta touches the tail only.
    for (qsizetype at = 4000; at < text.size(); at += 200) {
        view.appendText(text.mid(at, 200));
        worst = std::max(worst, view.lastRebuilt());
    }
    EXPECT_LE(worst, 2);
    EXPECT_EQ(view.blockAt(0), first);
    EXPECT_EQ(view.text(), text);
}

TEST(AssistantMarkdownViewTest, ABlockThatGrowsInAnEarlierColumnMovesTheLaterOnes)
{
    // A folded code block first, then paragraphs enough for several columns of blocks.
    QString text = QStringLiteral("```text\n");
    for (int n = 1; n <= 40; ++n)
        text += QStringLiteral("line %1\n").arg(n);
    text += QStringLiteral("```\n\n");
    for (int n = 0; n < 100; ++n)
        text += QStringLiteral("Paragraph %1 with a few words.\n\n").arg(n);
    AnswerContext context;
    AssistantMarkdownView view(answerStyle(), {}, context);
    view.resize(600, 400);
    view.setText(text);
    view.show();
    const auto settle = [&] {
        QCoreApplication::processEvents();
        view.resize(600, view.heightForWidth(600));
        QCoreApplication::processEvents();
    };
    settle();
    ASSERT_EQ(view.blockCount(), 101);
    const auto top = [&](int i) { return view.blockAt(i)->mapTo(&view, QPoint()).y(); };
    const auto bottom = [&](int i) { return top(i) + view.blockAt(i)->height(); };
    // The blocks stand one spacing apart from the first to the last, and the view is as tall as they are.
    const auto stacked = [&] {
        for (int i = 1; i < view.blockCount(); ++i) {
            if (top(i) != bottom(i - 1) + answerStyle().blockSpacing)
                return false;
        }
        return view.heightForWidth(600) == bottom(view.blockCount() - 1);
    };
    EXPECT_TRUE(stacked());
    const int lastTop = top(100);
    auto *unfold = view.findChild<QPushButton *>(QStringLiteral("unfold-code"));
    ASSERT_TRUE(unfold);
    QTest::mouseClick(unfold, Qt::LeftButton);
    settle();
    EXPECT_GT(top(100), lastTop);
    EXPECT_TRUE(stacked());
    // A delta at the tail leaves the columns before it where they were.
    const int firstTop = top(40);
    view.appendText(QStringLiteral("The tail grows"));
    settle();
    EXPECT_EQ(top(40), firstTop);
    EXPECT_TRUE(stacked());
}

} // namespace
} // namespace lumaroq
