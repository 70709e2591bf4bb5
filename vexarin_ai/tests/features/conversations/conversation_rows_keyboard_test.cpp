// The library's painted rows without a pointer: the keyboard's current row, and what a screen reader
// reads of them through QAccessible.
#include "vexarin_ai/features/conversations/conversation_rows_view.h"

#include "vexarin_ai/features/conversations/conversation_rows_accessible.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "testing/async_test.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

ConversationSummary row(const QString &id, const QString &title, bool pinned = false)
{
    ConversationSummary summary;
    summary.id = id;
    summary.title = title;
    summary.pinned = pinned;
    return summary;
}

// The rows in a scrolling column of a shown, active window, as the library lays them.
struct Library {
    AppStrings strings {QStringLiteral("en")};
    QStringList opened;
    QWidget window;
    QScrollArea *scroll = nullptr;
    ConversationRowsView *rows = nullptr;

    explicit Library(int count, int height = 300)
    {
        ConversationRowsView::Callbacks callbacks;
        callbacks.onTap = [this](const QString &id) { opened.append(id); };
        callbacks.menuItems = [this](bool pinned) { return conversationMenuItems(strings, false, pinned); };
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        rows = new ConversationRowsView(strings, std::move(callbacks), content);
        column->addWidget(rows);
        column->addStretch(1);
        scroll->setWidget(content);
        layout->addWidget(scroll);
        set(count);
        window.resize(320, height);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(settleEvents());
    }

    ~Library()
    {
        if (QMenu *menu = rows->menu())
            menu->close();
    }

    // Rows "c0"… titled "Chat 0"…, the first one pinned.
    void set(int count, const std::optional<QString> &selected = std::nullopt)
    {
        QList<ConversationSummary> list;
        for (int i = 0; i < count; ++i)
            list.append(row(QStringLiteral("c%1").arg(i), QStringLiteral("Chat %1").arg(i), i == 0));
        rows->setRows(list, {{ConversationGroup::all, count}}, selected);
    }

    void focus()
    {
        rows->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(settleEvents());
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(rows, key, modifiers);
    }

    bool inSight(const QString &id) const
    {
        const QRect r = *rows->rowRect(id);
        const QRect seen(rows->mapTo(scroll->viewport(), r.topLeft()), r.size());
        return scroll->viewport()->rect().contains(seen);
    }

    void closeMenu()
    {
        if (QMenu *menu = rows->menu()) {
            QPointer<QMenu> closing(menu);
            menu->close();
            spinUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return closing.isNull();
            });
        }
        // Without a window manager nothing hands the activation back to the window the menu came from.
        EXPECT_TRUE(settleEvents());
        QApplication::setActiveWindow(&window);
    }
};

} // namespace

TEST(ConversationRowsKeyboardTest, TheCurrentRowMovesWithTheKeysAndStaysInSight)
{
    Library library(40);
    EXPECT_EQ(library.rows->focusPolicy(), Qt::StrongFocus) << "Tab reaches the rows";
    library.set(40, QStringLiteral("c5"));
    library.focus();
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c5")) << "the open conversation first";
    EXPECT_TRUE(library.rows->menuButtonShown(QStringLiteral("c5")));

    struct Step { Qt::Key key; const char *current; };
    const Step steps[] = {
        {Qt::Key_Down, "c6"}, {Qt::Key_Up, "c5"}, {Qt::Key_Up, "c4"}, {Qt::Key_Home, "c0"}, {Qt::Key_Up, "c0"},
        {Qt::Key_End, "c39"}, {Qt::Key_Down, "c39"}, {Qt::Key_Home, "c0"},
    };
    for (const Step &step : steps) {
        library.key(step.key);
        SCOPED_TRACE(step.current);
        EXPECT_EQ(library.rows->currentId(), QString::fromLatin1(step.current));
        EXPECT_TRUE(library.inSight(QString::fromLatin1(step.current))) << "scrolled to it";
    }

    // A page is what is in sight less one row: 300 high holds 8 rows of 36.
    library.key(Qt::Key_PageDown);
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c7"));
    library.key(Qt::Key_PageDown);
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c14"));
    EXPECT_TRUE(library.inSight(QStringLiteral("c14")));
    library.key(Qt::Key_PageUp);
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c7"));
    EXPECT_TRUE(library.opened.isEmpty()) << "moving opens nothing";

    library.key(Qt::Key_Return);
    EXPECT_EQ(library.opened, QStringList {QStringLiteral("c7")});
    library.key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(library.opened.size(), 2);
}

TEST(ConversationRowsKeyboardTest, TheMenuKeyAndShiftF10OpenTheCurrentRowsMenu)
{
    Library library(5);
    library.focus();
    library.key(Qt::Key_Down);
    ASSERT_EQ(library.rows->currentId(), QStringLiteral("c1"));

    library.key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(library.rows->menu());
    EXPECT_EQ(library.rows->menuOpenId(), QStringLiteral("c1"));
    EXPECT_TRUE(library.rows->menu()->findChild<QAction *>(QStringLiteral("conversation-action-pin")));
    library.closeMenu();
    EXPECT_FALSE(library.rows->menuOpenId());

    library.key(Qt::Key_Down);
    library.key(Qt::Key_Menu);
    ASSERT_TRUE(library.rows->menu());
    EXPECT_EQ(library.rows->menuOpenId(), QStringLiteral("c2"));
    library.closeMenu();

    // The context menu the window system makes of the menu key opens the same menu, once.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), library.rows->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(library.rows, &fromKeyboard);
    QPointer<QMenu> first = library.rows->menu();
    ASSERT_TRUE(first);
    EXPECT_EQ(library.rows->menuOpenId(), QStringLiteral("c2"));
    library.key(Qt::Key_Menu);
    EXPECT_EQ(library.rows->menu(), first.data()) << "no second menu over the first";
    library.closeMenu();

    // Rename from the menu, then Escape: the keyboard is back on the rows.
    library.rows->startRename(QStringLiteral("c2"));
    ASSERT_TRUE(spinUntil([&] { return library.rows->renameField() && library.rows->renameField()->hasFocus(); }));
    QTest::keyClick(library.rows->renameField(), Qt::Key_Escape);
    EXPECT_TRUE(library.rows->hasFocus());
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c2"));
}

TEST(ConversationRowsKeyboardTest, TheCurrentRowFollowsItsIdAndPassesToTheRowInItsPlace)
{
    Library library(5);
    library.focus();
    library.key(Qt::Key_Down);
    library.key(Qt::Key_Down);
    ASSERT_EQ(library.rows->currentId(), QStringLiteral("c2"));

    // Reordered: the same conversation stays current.
    library.rows->setRows({row("c4", "Chat 4"), row("c2", "Chat 2"), row("c0", "Chat 0"), row("c1", "Chat 1")},
                          {{ConversationGroup::all, 4}}, std::nullopt);
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c2"));
    library.key(Qt::Key_Down);
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c0"));

    // Its row goes (archived, deleted): the row that takes its place is current.
    library.rows->setRows({row("c4", "Chat 4"), row("c2", "Chat 2"), row("c1", "Chat 1")},
                          {{ConversationGroup::all, 3}}, std::nullopt);
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c1"));
    library.rows->setRows({row("c4", "Chat 4"), row("c2", "Chat 2")}, {{ConversationGroup::all, 2}}, std::nullopt);
    EXPECT_EQ(library.rows->currentId(), QStringLiteral("c2")) << "the last row goes: the one before it";
    library.rows->setRows({}, {}, std::nullopt);
    EXPECT_FALSE(library.rows->currentId());
    library.key(Qt::Key_Down);
    library.key(Qt::Key_Return);
    EXPECT_TRUE(library.opened.isEmpty());
}

TEST(ConversationRowsKeyboardTest, ARowTheListMovesStaysInSightWhileTheKeyboardIsOnIt)
{
    Library library(40);
    library.focus();
    library.key(Qt::Key_End);
    ASSERT_EQ(library.rows->currentId(), QStringLiteral("c39"));
    // Pinned: it moves to the top, far from where the list was scrolled.
    QList<ConversationSummary> list {row("c39", "Chat 39", true)};
    for (int i = 0; i < 39; ++i)
        list.append(row(QStringLiteral("c%1").arg(i), QStringLiteral("Chat %1").arg(i)));
    library.rows->setRows(list, {{ConversationGroup::pinned, 1}, {ConversationGroup::older, 39}}, std::nullopt);
    EXPECT_TRUE(spinUntil([&] { return library.inSight(QStringLiteral("c39")); }));
}

TEST(ConversationRowsAccessibleTest, ReadsAListOfRowsByTheirTitlesWithPinAndSelection)
{
    Library library(0);
    library.rows->setRows({row("c1", "Trip plans", true), row("c2", ""), row("c3", "Budget")},
                          {{ConversationGroup::pinned, 1}, {ConversationGroup::today, 2}}, QStringLiteral("c3"));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(library.rows);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Conversations"));
    EXPECT_TRUE(list->state().focusable);
    ASSERT_EQ(list->childCount(), 3);

    struct Case { const char *name; const char *description; bool selected; };
    const Case cases[] = {
        {"Trip plans", "Pinned", false},
        {"New conversation", "", false},
        {"Budget", "", true},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        QAccessibleInterface *item = list->child(i);
        ASSERT_TRUE(item && item->isValid());
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(cases[i].name));
        EXPECT_EQ(item->text(QAccessible::Description), QString::fromLatin1(cases[i].description));
        EXPECT_EQ(item->state().selected, cases[i].selected);
        EXPECT_TRUE(item->state().focusable);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), i);
        EXPECT_EQ(list->child(i), item) << "one interface per row";
        const QRect r = item->rect();
        EXPECT_EQ(list->childAt(r.center().x(), r.center().y()), item);
        ASSERT_TRUE(item->actionInterface());
        EXPECT_EQ(item->actionInterface()->actionNames().mid(0, 2),
                  (QStringList {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));
    }

    // The list reorders: each interface stays with its conversation; a row that goes takes its own along.
    QAccessibleInterface *budget = list->child(2);
    library.rows->setRows({row("c3", "Budget"), row("c1", "Trip plans", true)}, {{ConversationGroup::all, 2}},
                          QStringLiteral("c3"));
    EXPECT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0), budget);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("Trip plans"));
}

TEST(ConversationRowsAccessibleTest, ARowsActionsOpenItAndItsMenuAndTheFocusIsOnTheCurrentRow)
{
    Library library(4);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(library.rows);

    QAccessibleInterface *second = list->child(1);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(library.opened, QStringList {QStringLiteral("c1")});
    second->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(library.rows->menu());
    EXPECT_EQ(library.rows->menuOpenId(), QStringLiteral("c1"));
    library.closeMenu();

    library.focus();
    EXPECT_FALSE(list->child(1)->state().focused);
    library.key(Qt::Key_Down);
    EXPECT_EQ(list->focusChild(), list->child(1)) << "a reader is on the current row";
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_FALSE(list->child(0)->state().focused);
    library.window.setFocus();
    EXPECT_FALSE(list->focusChild()) << "not while the view has no focus";
    EXPECT_FALSE(list->child(1)->state().focused);
}

} // namespace lumaroq::test
