// What a screen reader reads of an answer's blocks, through the accessibility interfaces.
#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/answer/markdown_text_view.h"

#include "vexarin_ai/tests/support/answer_test_support.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using test::answerStyle;

struct Shown {
    explicit Shown(const QString &text, const QList<Source> &sources = {}, AnswerContext context = {})
        : view(answerStyle(), sources, std::move(context))
    {
        view.resize(640, 400);
        view.setText(text);
        view.show();
        QCoreApplication::processEvents();
    }
    // The interfaces under the view, parents first.
    QList<QAccessibleInterface *> all() const
    {
        QList<QAccessibleInterface *> out;
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
            if (!iface)
                return;
            out.append(iface);
            for (int i = 0; i < iface->childCount(); ++i)
                walk(iface->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(const_cast<AssistantMarkdownView *>(&view)));
        return out;
    }
    QAccessibleInterface *first(QAccessible::Role role) const
    {
        for (QAccessibleInterface *iface : all())
            if (iface->role() == role)
                return iface;
        return nullptr;
    }

    AssistantMarkdownView view;
};

QString readText(QAccessibleInterface *iface)
{
    QAccessibleTextInterface *text = iface ? iface->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

Source linked(qint64 n)
{
    Source s;
    s.n = n;
    s.url = QStringLiteral("https://example.org/%1").arg(n);
    s.title = QStringLiteral("Source %1").arg(n);
    return s;
}

} // namespace

TEST(AnswerAccessibleTest, EachBlockReadsAsWhatItIs)
{
    struct Case { const char *why; const char *markdown; QAccessible::Role role; const char *text; };
    const Case cases[] = {
        {"a paragraph", "Plain *words* here.", QAccessible::Paragraph, "Plain words here."},
        {"a heading", "## Savings", QAccessible::Heading, "Savings"},
        {"code, line by line", "```\nfirst()\nsecond()\n```", QAccessible::Paragraph, "first()\nsecond()"},
        {"a quote's paragraph", "> Quoted.", QAccessible::Paragraph, "Quoted."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Shown shown(QString::fromUtf8(c.markdown));
        QAccessibleInterface *block = shown.first(c.role);
        ASSERT_TRUE(block);
        EXPECT_EQ(readText(block), QString::fromUtf8(c.text));
        EXPECT_TRUE(block->state().readOnly);
        EXPECT_TRUE(block->state().selectableText);
    }
}

TEST(AnswerAccessibleTest, ItemsInsideTheTextReadInWordsAndOffsetsFollowThem)
{
    Shown shown(QStringLiteral("Grows by $(1 + r)^n$ a year [1]."), {linked(1)});
    auto *run = shown.view.findChild<MarkdownTextView *>();
    ASSERT_TRUE(run);
    QAccessibleInterface *paragraph = QAccessible::queryAccessibleInterface(run);
    ASSERT_TRUE(paragraph && paragraph->textInterface());
    // The formula stands for one character of the document, its TeX for nine of the reader's.
    EXPECT_EQ(readText(paragraph), QStringLiteral("Grows by (1 + r)^n a year [1]."));
    struct Offset { const char *why; int position; int offset; };
    const Offset offsets[] = {
        {"before the formula", 3, 3},
        {"the formula itself", 9, 9},
        {"just after it", 10, 18},
        {"the chip after it", 18, 26},
        {"the end", 20, 30},
    };
    for (const auto &o : offsets) {
        SCOPED_TRACE(o.why);
        EXPECT_EQ(run->toReadable(o.position), o.offset);
        EXPECT_EQ(run->fromReadable(o.offset), o.position);
    }
    EXPECT_EQ(run->fromReadable(12), 9) << "inside the formula's words: the formula";

    // A selection whose end falls inside the formula's words takes the formula whole.
    paragraph->textInterface()->setSelection(0, 0, 12);
    EXPECT_EQ(std::pair(run->selectedFrom(), run->selectedTo()), std::pair(0, 10));
    int from = -1, to = -1;
    paragraph->textInterface()->selection(0, &from, &to);
    EXPECT_EQ(std::pair(from, to), std::pair(0, 18));

    ASSERT_EQ(paragraph->childCount(), 2) << "the formula and the chip, in the order they are read";
    EXPECT_EQ(paragraph->child(0)->role(), QAccessible::Equation);
    EXPECT_EQ(readText(paragraph->child(0)), QStringLiteral("(1 + r)^n"));
    EXPECT_TRUE(run->rect().contains(run->mapFromGlobal(paragraph->child(0)->rect().center())));
    EXPECT_EQ(paragraph->child(1)->role(), QAccessible::Link);
    EXPECT_EQ(readText(paragraph->child(1)), QStringLiteral("[1]"));
    EXPECT_TRUE(run->rect().contains(run->mapFromGlobal(paragraph->child(1)->rect().center())));
}

// A link in the text and a citation chip reach a reader as links, named by their words and their source, and a
// reader follows them through the action interface as a tap does: the address goes to the answer's opener, and an
// address a tap would not open is offered to follow neither.
TEST(AnswerAccessibleTest, LinksAndCitationsAreLinksAReaderFollows)
{
    QList<QUrl> opened;
    AnswerContext context;
    context.openExternal = [&opened](const QUrl &url) { opened.append(url); };
    Shown shown(QStringLiteral("Read [the **whole** guide](https://example.org/guide \"The guide\") or "
                               "[this](javascript:run()) first [1], [2]."),
                {linked(1), linked(2)}, std::move(context));
    auto *run = shown.view.findChild<MarkdownTextView *>();
    ASSERT_TRUE(run);
    QAccessibleInterface *paragraph = QAccessible::queryAccessibleInterface(run);
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(readText(paragraph), QStringLiteral("Read the whole guide or this first [1], [2]."));

    struct Item { const char *name; const char *words; const char *opens; };
    const Item items[] = {
        {"the whole guide", "the whole guide", "https://example.org/guide"},
        {"this", "this", nullptr},
        {"Source 1", "[1]", "https://example.org/1"},
        {"Source 2", "[2]", "https://example.org/2"},
    };
    ASSERT_EQ(paragraph->childCount(), int(std::size(items)));
    for (int i = 0; i < paragraph->childCount(); ++i) {
        const Item &item = items[i];
        SCOPED_TRACE(item.name);
        QAccessibleInterface *link = paragraph->child(i);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(link->parent(), paragraph);
        EXPECT_EQ(paragraph->indexOfChild(link), i);
        EXPECT_EQ(link->text(QAccessible::Name), QString::fromUtf8(item.name));
        EXPECT_EQ(readText(link), QString::fromUtf8(item.words));
        EXPECT_TRUE(link->state().linked);
        EXPECT_TRUE(run->rect().contains(run->mapFromGlobal(link->rect().center())));
        EXPECT_EQ(paragraph->childAt(link->rect().center().x(), link->rect().center().y()), link);
        QAccessibleActionInterface *actions = link->actionInterface();
        ASSERT_TRUE(actions);
        opened.clear();
        if (!item.opens) {
            EXPECT_TRUE(actions->actionNames().isEmpty());
            continue;
        }
        ASSERT_EQ(actions->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(opened, QList<QUrl> {QUrl(QString::fromUtf8(item.opens))});
    }
    EXPECT_EQ(paragraph->child(0)->text(QAccessible::Description), QStringLiteral("The guide"));
}

TEST(AnswerAccessibleTest, AGrowingTextDropsTheItemsOfItsEarlierContent)
{
    Shown shown(QStringLiteral("With $a$"));
    auto *run = shown.view.findChild<MarkdownTextView *>();
    ASSERT_TRUE(run);
    QAccessibleInterface *paragraph = QAccessible::queryAccessibleInterface(run);
    ASSERT_EQ(paragraph->childCount(), 1);
    QAccessibleInterface *stale = paragraph->child(0);
    const QAccessible::Id before = QAccessible::uniqueId(stale);

    shown.view.appendText(QStringLiteral(" and $b$"));
    ASSERT_EQ(shown.view.findChild<MarkdownTextView *>(), run) << "the block grew in place";
    EXPECT_FALSE(stale->isValid()) << "a reader holding the old item is told it is gone";
    ASSERT_EQ(paragraph->childCount(), 2);
    EXPECT_EQ(QAccessible::accessibleInterface(before), nullptr) << "and it is dropped";
    EXPECT_EQ(readText(paragraph->child(1)), QStringLiteral("b"));
    EXPECT_EQ(readText(paragraph), QStringLiteral("With a and b"));
}

TEST(AnswerAccessibleTest, AListNamesItsItemsAndTellsTheTasksState)
{
    Shown shown(QStringLiteral("- [x] paid\n- [ ] to pay\n- plain"));
    QAccessibleInterface *list = shown.first(QAccessible::List);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->childCount(), 3) << "the markers are left out";
    struct Item { const char *name; bool checkable; bool checked; };
    const Item items[] = {{"paid", true, true}, {"to pay", true, false}, {"plain", false, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(items[i].name);
        QAccessibleInterface *item = list->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(list->indexOfChild(item), i);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(items[i].name));
        EXPECT_EQ(bool(item->state().checkable), items[i].checkable);
        EXPECT_EQ(bool(item->state().checked), items[i].checked);
    }
}

TEST(AnswerAccessibleTest, ATableIsATableOfCells)
{
    Shown shown(QStringLiteral("| Rate | Factor |\n|---|---|\n| 5 % | $1.05$ |\n| 6 % | 1.06 |"));
    QAccessibleInterface *table = shown.first(QAccessible::Table);
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_FALSE(table->textInterface()) << "the cells hold the text";
    QAccessibleTableInterface *grid = table->tableInterface();
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->columnCount(), 2);
    ASSERT_EQ(table->childCount(), 6);
    EXPECT_EQ(table->child(3), grid->cellAt(1, 1));
    EXPECT_EQ(readText(grid->cellAt(1, 1)), QStringLiteral("1.05")) << "a formula in a cell reads as its TeX";
    EXPECT_EQ(grid->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("1.05"));
    EXPECT_EQ(readText(grid->cellAt(2, 0)), QStringLiteral("6 %"));
    EXPECT_EQ(grid->cellAt(0, 1)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(grid->cellAt(2, 1)->role(), QAccessible::Cell);
    EXPECT_EQ(grid->columnDescription(1), QStringLiteral("Factor"));
    QAccessibleTableCellInterface *cell = grid->cellAt(2, 1)->tableCellInterface();
    ASSERT_TRUE(cell);
    EXPECT_EQ(std::pair(cell->rowIndex(), cell->columnIndex()), std::pair(2, 1));
    ASSERT_EQ(cell->columnHeaderCells().size(), 1);
    EXPECT_EQ(readText(cell->columnHeaderCells().front()), QStringLiteral("Factor"));
    EXPECT_EQ(cell->table(), table);

    // A cell selects its own text.
    QAccessibleTextInterface *text = grid->cellAt(2, 0)->textInterface();
    text->setSelection(0, 0, 1);
    int from = -1, to = -1;
    text->selection(0, &from, &to);
    EXPECT_EQ(std::pair(from, to), std::pair(0, 1));
    grid->cellAt(1, 0)->textInterface()->selection(0, &from, &to);
    EXPECT_EQ(from, to) << "nothing of another cell";
}

TEST(AnswerAccessibleTest, AFormulaOnItsOwnRowReadsItsTex)
{
    Shown shown(QStringLiteral("Then\n\n$$\nA = P(1 + r)^t\n$$"));
    QAccessibleInterface *formula = shown.first(QAccessible::Equation);
    ASSERT_TRUE(formula);
    EXPECT_EQ(readText(formula), QStringLiteral("A = P(1 + r)^t"));
    EXPECT_EQ(formula->text(QAccessible::Name), QStringLiteral("A = P(1 + r)^t"));
    EXPECT_EQ(formula->childCount(), 0);
}

} // namespace lumaroq
