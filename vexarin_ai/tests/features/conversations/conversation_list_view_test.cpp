#include "vexarin_ai/features/conversations/conversation_list_view.h"

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/tests/features/conversations/conversations_fixture.h"
#include "vexarin_ai/tests/support/all_answered.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include "testing/zone_guard.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

namespace lumaroq::test {

namespace {

struct ConversationListViewTest : ConversationsFixture {
    std::unique_ptr<ConversationListController> list;
    std::unique_ptr<ProjectsController> projects;
    std::unique_ptr<MeController> me;
    std::unique_ptr<LibraryWindow> window;
    ConversationListView *view = nullptr;
    QStringList opened;
    bool openLoads = false; // an open fetches the conversation, as the home shell's does

    void SetUp() override
    {
        ConversationsFixture::SetUp();
        list = std::make_unique<ConversationListController>(services->api(), store);
    }

    void TearDown() override
    {
        window.reset();
        spin(20ms);
        if (list)
            list->dispose();
        list.reset();
        projects.reset();
        me.reset();
        ConversationsFixture::TearDown();
    }

    // The view over the list as loaded; with the account's projects when asked.
    void show(bool withProjects = false, std::function<QDateTime()> clock = {})
    {
        if (withProjects) {
            projects = std::make_unique<ProjectsController>(services->api());
            await(projects->refresh());
        }
        me = std::make_unique<MeController>(services->api());
        ConversationListViewContext context;
        context.projects = projects.get();
        context.me = me.get();
        context.clock = std::move(clock);
        window = std::make_unique<LibraryWindow>();
        view = new ConversationListView(*list, context, [this](const QString &id) {
            opened.append(id);
            if (openLoads)
                (void)load(id);
        });
        window->show(view);
        EXPECT_TRUE(settleEvents());
    }

    QCoro::Task<> load(QString id)
    {
        try {
            (void)co_await services->api().conversation(id);
        } catch (const std::exception &) {
        }
    }

    ConversationRowsView *rows() const { return view->rows(); }

    template<typename T = QWidget>
    T *find(const char *key) const
    {
        T *w = view->findChild<T *>(QString::fromLatin1(key));
        return w && w->isVisibleTo(view) ? w : nullptr;
    }

    void type(const QString &text)
    {
        view->searchField()->setFocus();
        QTest::keyClicks(view->searchField(), text);
    }

    QMenu *openMenuOf(const QString &id)
    {
        const QRect button = rows()->menuButtonRect(id);
        // The pointer over the row, as a move without a button delivers it.
        QMouseEvent move(QEvent::MouseMove, QPointF(button.center()), rows()->mapToGlobal(QPointF(button.center())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rows(), &move);
        EXPECT_TRUE(rows()->menuButtonShown(id));
        QTest::mouseClick(rows(), Qt::LeftButton, {}, button.center());
        return rows()->menu();
    }

    QStringList menuKeys(QMenu *menu) const
    {
        QStringList keys;
        for (QAction *action : menu->actions())
            keys.append(action->objectName());
        return keys;
    }

    void choose(const QString &id, const char *key)
    {
        QMenu *menu = openMenuOf(id);
        ASSERT_TRUE(menu);
        QAction *action = menu->findChild<QAction *>(QString::fromLatin1(key));
        ASSERT_TRUE(action) << key;
        QPointer<QMenu> closing(menu);
        action->trigger();
        // Without a window manager the menu's activation, handled once the menu is gone, leaves no
        // window active; a desktop hands the activation back to the window the menu came from.
        ASSERT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return closing.isNull();
        }));
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(window->window.get());
    }

    void pressUndo()
    {
        auto *undo = window->snacks->findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
        ASSERT_TRUE(undo);
        undo->click();
    }
};

} // namespace

TEST_F(ConversationListViewTest, ASearchLoadsEveryPageAndSaysNothingMatchesOnlyOnceTheLastIsIn)
{
    setPageSize(2);
    for (const char *title : {"Zeta", "Epsilon", "Delta", "Gamma", "Beta", "Alpha"})
        seed(title);
    await(list->refresh());
    show();
    EXPECT_EQ(rows()->shownIds().size(), 2);

    type(QStringLiteral("   "));
    spin(50ms);
    EXPECT_EQ(requestsTo("GET", listPath).size(), 1u) << "a query of spaces loads nothing extra";
    EXPECT_EQ(rows()->shownIds().size(), 2) << "and filters nothing";

    view->searchField()->clear();
    // Each page arrives slowly, so that the state in between can be seen.
    for (int i = 0; i < 2; ++i)
        scriptPage(listPath, Json::array({summary(std::to_string(100 + i), "Other")}), std::to_string(i + 1), 150ms);
    type(QStringLiteral("nothing like it"));
    EXPECT_TRUE(spinUntil([&] { return find("conversation-loading-more") != nullptr; }));
    EXPECT_FALSE(find("conversation-status-no-results")) << "while further pages exist";
    EXPECT_TRUE(spinUntil([&] { return !list->hasMore(); }, 10s));
    spin(20ms);
    EXPECT_TRUE(find("conversation-status-no-results"));
    EXPECT_FALSE(find("conversation-load-more"));
    EXPECT_GE(requestsTo("GET", listPath).size(), 4u);

    view->searchField()->clear();
    type(QStringLiteral("ZËTA"));
    ASSERT_EQ(rows()->shownIds().size(), 1) << "found on the last page, which the search loaded";
    EXPECT_EQ(rows()->shownTitle(rows()->shownIds()[0]), "Zeta");
}

TEST_F(ConversationListViewTest, SearchLoadingStopsAtAFailureUntilARefreshClearsIt)
{
    setPageSize(1);
    for (const char *title : {"c", "b", "a"})
        seed(title);
    await(list->refresh());
    show();
    scriptOffline("GET", listPath);
    type(QStringLiteral("zzz"));
    EXPECT_TRUE(spinUntil([&] { return list->error() != nullptr; }));
    spin(200ms);
    EXPECT_EQ(requestsTo("GET", listPath).size(), 2u) << "no page after the failure";
    EXPECT_TRUE(list->hasMore());
    EXPECT_TRUE(find("conversation-status-no-results")) << "the text shows once a load failed";
    EXPECT_TRUE(find("conversation-load-more")) << "Load more stays while a cursor is held";

    await(list->refresh());
    EXPECT_TRUE(spinUntil([&] { return !list->hasMore(); })) << "the search goes on after a refresh";
    EXPECT_EQ(list->items().size(), 3);
}

TEST_F(ConversationListViewTest, TheClearButtonAndEscapeEmptyTheSearchAndLeaveTheField)
{
    seed("Garden");
    seed("Taxes");
    await(list->refresh());
    show();
    auto *clear = view->findChild<QToolButton *>(QStringLiteral("conversation-search-clear"));
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->isVisibleTo(view)) << "only while the field holds text";
    type(QStringLiteral("gar"));
    EXPECT_TRUE(clear->isVisibleTo(view));
    EXPECT_EQ(rows()->shownIds().size(), 1);

    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_EQ(view->searchField()->text(), "");
    EXPECT_FALSE(view->searchField()->hasFocus());
    EXPECT_EQ(rows()->shownIds().size(), 2);

    type(QStringLiteral("tax"));
    clear->click();
    EXPECT_EQ(view->searchField()->text(), "");
    EXPECT_FALSE(clear->isVisibleTo(view));
}

// The search field reads as well right to left, in the house style as the program shows it: its hint is as
// large as in a left-to-right window (it fits there as well), the clear button stands at the field's end, the
// left, and what is typed keeps clear of it, whichever direction it reads in: English starts at the left even
// in an Arabic window.
TEST_F(ConversationListViewTest, TheSearchFieldReadsAsWellRightToLeft)
{
    seed("Garden");
    await(list->refresh());
    // The application's look and direction are put back afterwards, for the tests that follow.
    const QString style = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    const auto restore = qScopeGuard([&] {
        window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
        QApplication::setStyle(QStyleFactory::create(style));
        settleEvents();
    });
    HouseStyle::install(AppTheme::light());
    std::optional<QFont> leftToRightHint;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QGuiApplication::setLayoutDirection(direction);
        show();
        QLineEdit *field = view->searchField();
        auto *clear = view->findChild<QToolButton *>(QStringLiteral("conversation-search-clear"));
        ASSERT_TRUE(clear);
        if (!leftToRightHint)
            leftToRightHint = field->font();
        else
            EXPECT_EQ(field->font(), *leftToRightHint) << "the hint as large as left to right";
        for (const QString &text : {QStringLiteral("garden"), QStringLiteral("حديقة")}) {
            SCOPED_TRACE(text.toStdString());
            field->setFocus();
            field->clear();
            field->insert(text);
            field->repaint();
            ASSERT_TRUE(settleEvents());
            ASSERT_TRUE(clear->isVisible());
            const auto cursorX = [&](int position) {
                field->setCursorPosition(position);
                return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            };
            const int start = cursorX(0);
            const int end = cursorX(int(text.size()));
            const QRect button = clear->geometry();
            EXPECT_EQ(button.center().x() < field->width() / 2, direction == Qt::RightToLeft) << "at the field's end";
            EXPECT_TRUE(std::max(start, end) < button.left() || std::min(start, end) > button.right())
                << "the text from " << std::min(start, end) << " to " << std::max(start, end)
                << " runs under the button from " << button.left() << " to " << button.right();
        }
        // Emptied, shown and laid out again: the hint keeps its size.
        field->clear();
        field->repaint();
        ASSERT_TRUE(settleEvents());
        window->window->resize(window->window->width() + 1, window->window->height());
        ASSERT_TRUE(settleEvents());
        EXPECT_EQ(field->font(), *leftToRightHint) << "the hint as large as left to right, laid out again: "
            << field->fontInfo().pixelSize() << " " << QFontInfo(*leftToRightHint).pixelSize();
    }
}

TEST_F(ConversationListViewTest, TypedSearchTextKeepsTheHintsSizeAndTheHintItsPlaceThroughAThemeSwitch)
{
    seed("Garden");
    await(list->refresh());
    show();
    QLineEdit *field = view->searchField();
    const QFont hinted = field->font();
    const QMargins margins = field->textMargins();
    auto hintStart = [&] { return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(); };
    const int start = hintStart();

    type(QStringLiteral("the long way round the garden"));
    ASSERT_TRUE(settleEvents());
    EXPECT_EQ(field->font(), hinted) << "the text is as large as the hint was";
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->font(), hinted);

    // The application's look is put back afterwards, for the tests that follow.
    const QString style = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "to dark" : "back to light");
        HouseStyle::install(AppTheme::of(dark));
        ASSERT_TRUE(settleEvents());
        EXPECT_EQ(field->textMargins(), margins);
        EXPECT_EQ(hintStart(), start) << "the hint stays where it was";
        EXPECT_EQ(field->font(), hinted);
    }
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    QApplication::setStyle(QStyleFactory::create(style));
    ASSERT_TRUE(settleEvents());
}

TEST_F(ConversationListViewTest, TheSortMenuChoosesTheSectionsAndTheirHeaders)
{
    ZoneGuard zone("Europe/Berlin");
    seed("older", "2026-05-01T09:00:00.000Z");
    seed("previous", "2026-06-06T09:00:00.000Z");
    seed("yesterday", "2026-06-09T09:00:00.000Z");
    seed("today", "2026-06-10T09:00:00.000Z");
    const QString pinned = seed("pinned", "2026-06-10T08:00:00.000Z", true);
    await(list->refresh());
    show(false, [] { return QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::LocalTime); });
    using G = ConversationGroup;
    EXPECT_EQ(rows()->headers(), QList<G>({G::pinned, G::today, G::yesterday, G::previous7, G::older}));

    view->sortButton()->click();
    QMenu *menu = view->sortMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(spinUntil([&] { return menu->isVisible(); })) << "the button opens it";
    menu->close();
    auto *byTitle = menu->findChild<QAction *>(QStringLiteral("conversation-sort-title"));
    ASSERT_TRUE(byTitle);
    EXPECT_TRUE(menu->findChild<QAction *>(QStringLiteral("conversation-sort-lastActivity"))->isChecked());
    byTitle->trigger();
    EXPECT_EQ(list->sort(), ConversationSort::title);
    EXPECT_TRUE(byTitle->isChecked());
    EXPECT_EQ(rows()->headers(), QList<G>({G::pinned, G::all}));

    await(list->archive(pinned));
    EXPECT_EQ(rows()->headers(), QList<G>()) << "the only section, all, has no header";
    EXPECT_EQ(rows()->shownIds().size(), 4);
}

TEST_F(ConversationListViewTest, TheStatusLineAndTheArchivedEntryFollowTheLoad)
{
    show();
    scriptPage(listPath, Json::array(), nullptr);
    // Looked at before the event loop runs again, so before the answer can have come, however slow the machine.
    auto first = list->refresh();
    EXPECT_TRUE(find("conversation-status-loading"));
    EXPECT_FALSE(find("conversation-archived")) << "hidden while the first load runs with no rows";
    await(std::move(first));
    EXPECT_TRUE(find<QLabel>("conversation-status-empty"));
    EXPECT_EQ(find<QLabel>("conversation-status-empty")->text(), "No conversations yet.");
    EXPECT_TRUE(find("conversation-archived")) << "shown for an empty library";

    scriptOffline("GET", listPath);
    await(list->refresh());
    auto *retry = view->findChild<QPushButton *>(QStringLiteral("error-retry-button"));
    ASSERT_TRUE(retry);
    EXPECT_FALSE(find("conversation-status-empty"));
    seed("Back again");
    retry->click();
    EXPECT_TRUE(spinUntil([&] { return list->items().size() == 1 && !list->loading(); }));
    EXPECT_FALSE(find("error-retry-button")) << "the retry goes with the error";

    scriptOffline("GET", listPath);
    await(list->refresh());
    EXPECT_EQ(rows()->shownIds().size(), 1) << "a failure over rows keeps them and shows nothing";
    EXPECT_FALSE(find("error-retry-button"));
    EXPECT_FALSE(find("conversation-status-error"));
}

TEST_F(ConversationListViewTest, RowsOpenAndShowTheirMenuButtonOrPinMark)
{
    const QString plain = seed("Plain");
    const QString pinned = seed("Pinned", nullptr, true);
    await(list->refresh());
    list->select(plain);
    show();
    EXPECT_TRUE(rows()->pinMarkShown(pinned));
    EXPECT_FALSE(rows()->menuButtonShown(pinned));
    EXPECT_TRUE(rows()->menuButtonShown(plain)) << "the selected row";

    const QPointF over = rows()->rowRect(pinned)->center();
    QMouseEvent move(QEvent::MouseMove, over, rows()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rows(), &move);
    EXPECT_EQ(rows()->hoveredId(), pinned);
    EXPECT_TRUE(rows()->menuButtonShown(pinned));
    EXPECT_FALSE(rows()->pinMarkShown(pinned));

    QTest::mouseClick(rows(), Qt::LeftButton, {}, rows()->rowRect(pinned)->topLeft() + QPoint(20, 18));
    EXPECT_EQ(opened, QStringList({pinned}));
}

TEST_F(ConversationListViewTest, TabFromTheSearchReachesTheRowsWhereEnterOpensAndShiftF10ShowsTheMenu)
{
    const QString older = seed("Older");
    const QString newer = seed("Newer");
    await(list->refresh());
    show();
    view->searchField()->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 4 && QApplication::focusWidget() != rows(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rows()) << "Tab reaches the library past the sort button";
    EXPECT_EQ(rows()->currentId(), newer) << "the first row, with nothing open";
    QTest::keyClick(rows(), Qt::Key_Down);
    QTest::keyClick(rows(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList {older});
    QTest::keyClick(rows(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = rows()->menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(rows()->menuOpenId(), older);
    EXPECT_EQ(menuKeys(menu).first(), QStringLiteral("conversation-action-rename"));
    menu->close();
}

TEST_F(ConversationListViewTest, TheRowMenuOffersMoveOnlyWithProjectsAndPinOrUnpinByTheRow)
{
    const QString plain = seed("Plain");
    const QString pinned = seed("Pinned", nullptr, true);
    await(list->refresh());
    show();
    QMenu *menu = openMenuOf(plain);
    ASSERT_TRUE(menu);
    EXPECT_EQ(rows()->menuOpenId(), plain);
    EXPECT_EQ(menuKeys(menu), QStringList({"conversation-action-rename", "conversation-action-pin",
                                           "conversation-action-archive", "conversation-action-delete"}));
    EXPECT_EQ(menu->actions()[1]->text(), "Pin");
    menu->close();
    EXPECT_EQ(rows()->menuOpenId(), std::nullopt);

    window.reset();
    show(true);
    menu = openMenuOf(pinned);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuKeys(menu), QStringList({"conversation-action-rename", "conversation-action-pin", "conversation-move",
                                           "conversation-action-archive", "conversation-action-delete"}));
    EXPECT_EQ(menu->actions()[1]->text(), "Unpin");
    menu->findChild<QAction *>(QStringLiteral("conversation-action-pin"))->trigger();
    EXPECT_TRUE(spinUntil([&] { return stored(pinned)["pinned"] == false; }));
    EXPECT_FALSE(list->rowOf(pinned)->pinned);
}

TEST_F(ConversationListViewTest, AnInlineRenameCommitsOnlyAChangedTitleAndKeepsItsRowWhileTheListMoves)
{
    const QString untitled = seed("");
    const QString named = seed("Named", "2026-06-10T09:00:00.000Z");
    await(list->refresh());
    show();

    choose(untitled, "conversation-action-rename");
    QPointer<QLineEdit> field = rows()->renameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->objectName(), "conversation-rename");
    EXPECT_EQ(field->text(), "") << "an untitled conversation starts empty";
    EXPECT_EQ(field->maxLength(), 120);
    EXPECT_TRUE(spinUntil([&] { return field && field->hasFocus(); })) << "focused after the frame";

    // The window going inactive and back keeps the rename and its focus.
    QApplication::setActiveWindow(nullptr);
    spin(20ms);
    EXPECT_EQ(rows()->renamingId(), untitled);
    QApplication::setActiveWindow(window->window.get());
    EXPECT_TRUE(spinUntil([&] { return field && field->hasFocus(); }));

    // The list reorders under the field: the rename stays with its row.
    await(list->setPinned(named, true));
    EXPECT_EQ(rows()->renamingId(), untitled);
    ASSERT_TRUE(field) << "the field outlives the reorder";
    EXPECT_EQ(field->geometry(), *rows()->rowRect(untitled));
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(rows()->renamingId(), std::nullopt);
    spin(50ms);
    EXPECT_EQ(writesTo(untitled), 0u) << "spaces only send nothing";

    struct Case {
        const char *why;
        std::function<void(QLineEdit *)> end;
        const char *typed;
        const char *title; // in the store afterwards
    };
    const Case cases[] = {
        {"Escape cancels", [](QLineEdit *f) { QTest::keyClick(f, Qt::Key_Escape); }, "Dropped", ""},
        {"the same text sends nothing", [](QLineEdit *f) { QTest::keyClick(f, Qt::Key_Return); }, "", ""},
        {"Enter commits", [](QLineEdit *f) { QTest::keyClick(f, Qt::Key_Return); }, "Plans", "Plans"},
        {"leaving the field commits", [this](QLineEdit *) { view->searchField()->setFocus(); }, "Trips", "Trips"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        choose(untitled, "conversation-action-rename");
        QPointer<QLineEdit> f = rows()->renameField();
        ASSERT_TRUE(f);
        ASSERT_TRUE(spinUntil([&] { return f && f->hasFocus(); }));
        if (*c.typed)
            QTest::keyClicks(f, QString::fromLatin1(c.typed));
        c.end(f);
        EXPECT_EQ(rows()->renamingId(), std::nullopt);
        EXPECT_TRUE(spinUntil([&] { return stored(untitled)["title"] == c.title; }));
        spin(30ms);
        EXPECT_EQ(stored(untitled)["title"], c.title);
    }
}

TEST_F(ConversationListViewTest, EnterInTheRenameFieldCommitsTheNameAndOpensNothing)
{
    const QString other = seed("Other");
    const QString renamed = seed("Draft");
    await(list->refresh());
    list->select(other);
    openLoads = true;
    show();

    struct Case {
        const char *why;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *title;
    };
    const Case cases[] = {
        {"the main keyboard's Enter", Qt::Key_Return, Qt::NoModifier, "Plans"},
        {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, "Trips"},
    };
    size_t patches = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Opened by the pointer from the row's own menu button, which also makes that row the keyboard's.
        choose(renamed, "conversation-action-rename");
        QPointer<QLineEdit> field = rows()->renameField();
        ASSERT_TRUE(field);
        ASSERT_TRUE(spinUntil([&] { return field && field->hasFocus(); }));
        QTest::keyClicks(field, QString::fromLatin1(c.title));
        QTest::keyClick(field, c.key, c.modifiers);
        EXPECT_EQ(rows()->renamingId(), std::nullopt);
        ASSERT_TRUE(spinUntil([&] {
            return requestsTo("PATCH", conversationPath(renamed)).size() == patches + 1
                && allAnswered(services->http());
        })) << "the rename's answer came";
        ++patches;
        EXPECT_EQ(stored(renamed)["title"], c.title);
        EXPECT_EQ(opened, QStringList()) << "Enter ends the rename only";
        EXPECT_TRUE(requestsTo("GET", conversationPath(renamed)).empty());
        EXPECT_EQ(list->selectedId(), other);
        EXPECT_EQ(QApplication::focusWidget(), rows()) << "the keyboard goes back to the rows";
    }
}

TEST_F(ConversationListViewTest, ASecondDeleteCommitsTheFirstAndUndoBringsTheRowBack)
{
    const QString first = seed("First");
    const QString second = seed("Second");
    await(list->refresh());
    show();
    choose(first, "conversation-action-delete");
    EXPECT_FALSE(rows()->isShown(first)) << "hidden at once";
    EXPECT_EQ(window->snacks->text(), "Conversation deleted");
    EXPECT_TRUE(requestsTo("DELETE", conversationPath(first)).empty()) << "not before its offer closes";

    choose(second, "conversation-action-delete");
    EXPECT_TRUE(spinUntil([&] { return !requestsTo("DELETE", conversationPath(first)).empty(); }))
        << "the second delete's snack bar commits the first at once";
    pressUndo();
    EXPECT_TRUE(rows()->isShown(second));
    EXPECT_TRUE(spinUntil([&] { return stored(first).is_null(); }));
    // Whatever the undo set off has been sent, and its answer has come.
    EXPECT_TRUE(settleEvents());
    EXPECT_TRUE(spinUntil([&] { return allAnswered(services->http()); }));
    EXPECT_TRUE(requestsTo("DELETE", conversationPath(second)).empty());
    EXPECT_FALSE(stored(second).is_null());
}

TEST_F(ConversationListViewTest, TheUndoOfferClosesByItselfAndThenCommits)
{
    const QString only = seed("Only");
    await(list->refresh());
    show();
    // The offer's own time, short for the test; the controller's own timer stays at ten seconds.
    view = nullptr;
    window.reset();
    window = std::make_unique<LibraryWindow>();
    ConversationListViewContext context;
    context.undoDuration = 200ms;
    view = new ConversationListView(*list, context, {});
    window->show(view);
    choose(only, "conversation-action-delete");
    EXPECT_TRUE(window->snacks->isShowing());
    EXPECT_TRUE(spinUntil([&] { return !window->snacks->isShowing(); }));
    EXPECT_TRUE(spinUntil([&] { return stored(only).is_null(); }));
}

TEST_F(ConversationListViewTest, UndoAfterArchivingAPinnedRowBringsItBackUnpinnedByItsActivity)
{
    const QString older = seed("Older", "2026-06-01T09:00:00.000Z");
    const QString pinned = seed("Pinned", "2026-06-05T09:00:00.000Z", true);
    const QString newer = seed("Newer", "2026-06-09T09:00:00.000Z");
    await(list->refresh());
    show();
    choose(pinned, "conversation-action-archive");
    EXPECT_FALSE(rows()->isShown(pinned));
    EXPECT_EQ(window->snacks->text(), "Conversation archived");
    EXPECT_TRUE(spinUntil([&] { return stored(pinned)["archived"] == true; }));
    pressUndo();
    EXPECT_TRUE(spinUntil([&] { return stored(pinned)["archived"] == false; }));
    EXPECT_EQ(idsOf(list->items()), QStringList({newer, pinned, older}));
    EXPECT_FALSE(list->rowOf(pinned)->pinned);
}

// By keyboard: Delete or Archive from a row's menu leaves the focus on the rows with the next row current; Undo,
// reached with Tab, hands the focus back to the rows and makes the row it brought back the current one.
TEST_F(ConversationListViewTest, UndoByKeyboardMakesTheRowItBroughtBackTheCurrentOne)
{
    const QString alpha = seed("Alpha", "2026-06-09T09:00:00.000Z");
    const QString beta = seed("Beta", "2026-06-08T09:00:00.000Z");
    const QString gamma = seed("Gamma", "2026-06-07T09:00:00.000Z");
    await(list->refresh());
    show();
    ASSERT_EQ(rows()->shownIds(), QStringList({alpha, beta, gamma}));
    for (const char *action : {"conversation-action-delete", "conversation-action-archive"}) {
        SCOPED_TRACE(action);
        rows()->setFocus(Qt::TabFocusReason);
        rows()->setCurrent(beta);
        QTest::keyClick(rows(), Qt::Key_Menu);
        QPointer<QMenu> menu = rows()->menu();
        ASSERT_TRUE(menu && menu->isVisible());
        menu->setActiveAction(menu->findChild<QAction *>(QString::fromLatin1(action)));
        QTest::keyClick(menu, Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return menu.isNull() || !menu->isVisible();
        }));
        // Without a window manager the menu's going leaves no window active once its events have run; a desktop hands
        // the activation back to the window the menu came from.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(window->window.get());
        ASSERT_EQ(QApplication::focusWidget(), rows());
        EXPECT_EQ(rows()->currentId(), gamma) << "the row that took its place";

        auto *undo = window->snacks->findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
        ASSERT_TRUE(undo && undo->isVisible());
        undo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(undo, Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), rows())
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "(nothing)");
        EXPECT_TRUE(spinUntil([&] { return rows()->currentId() == beta; })) << "the row Undo brought back";
        EXPECT_TRUE(spinUntil([&] { return allAnswered(services->http()); }));
    }
}

TEST_F(ConversationListViewTest, AFailedChangeShowsTheFailuresSentenceAfterItsRollback)
{
    const QString id = seed("Kept");
    await(list->refresh());
    show();
    struct Case {
        const char *why;
        const char *method;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"pin", "PATCH", [&] { choose(id, "conversation-action-pin"); }},
        {"archive", "PATCH", [&] { choose(id, "conversation-action-archive"); }},
        {"rename", "PATCH", [&] {
             choose(id, "conversation-action-rename");
             rows()->renameField()->setText(QStringLiteral("Other"));
             QTest::keyClick(rows()->renameField(), Qt::Key_Return);
         }},
        {"delete, committed by the next snack bar", "DELETE", [&] {
             choose(id, "conversation-action-delete");
             window->snacks->hideCurrent();
         }},
    };
    const QString sentence = QStringLiteral("Something went wrong on our side. Please try again later.");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        scriptOffline(c.method, conversationPath(id));
        c.act();
        EXPECT_TRUE(spinUntil([&] { return window->snacks->text() == sentence; }));
        EXPECT_TRUE(spinUntil([&] { return rows()->isShown(id); })) << "the row is back";
        EXPECT_EQ(list->rowOf(id)->title, "Kept");
        EXPECT_FALSE(list->rowOf(id)->pinned);
        window->snacks->hideCurrent();
    }
}

TEST_F(ConversationListViewTest, F5AndAPullPastTheTopRefreshTheListAndTheSummary)
{
    seed("One");
    await(list->refresh());
    show();
    spin(50ms);
    const auto refreshes = [&] {
        return std::make_pair(requestsTo("GET", listPath).size(), requestsTo("GET", "/api/assistant/me").size());
    };
    const auto before = refreshes();
    view->searchField()->setFocus();
    QTest::keyClick(view->searchField(), Qt::Key_F5);
    EXPECT_TRUE(view->refreshing());
    EXPECT_TRUE(spinUntil([&] { return !view->refreshing(); }));
    EXPECT_EQ(refreshes(), std::make_pair(before.first + 1, before.second + 1));

    // The wheel turned on beyond the top.
    QWidget *viewport = view->scrollArea()->viewport();
    for (int i = 0; i < 2; ++i) {
        QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    EXPECT_TRUE(spinUntil([&] { return !view->refreshing(); }));
    EXPECT_EQ(refreshes(), std::make_pair(before.first + 2, before.second + 2));

    // A drag downwards from the top, which opens nothing.
    const QPoint start = rows()->rowRect(list->items()[0].id)->center();
    QTest::mousePress(rows(), Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 80)), rows()->mapToGlobal(QPointF(start + QPoint(0, 80))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rows(), &move);
    QTest::mouseRelease(rows(), Qt::LeftButton, {}, start);
    EXPECT_TRUE(spinUntil([&] { return !view->refreshing() && refreshes().first == before.first + 3; }));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ConversationListViewTest, TheLibrarysMenusHaveRowsFortyEightHighWhereTheHouseMenusKeepTheirs)
{
    const QString id = seed("Plain");
    await(list->refresh());
    show();
    HouseStyle style(AppTheme::light());
    QMenu house;
    house.setStyle(&style);
    house.addAction(QStringLiteral("Elsewhere"));
    EXPECT_EQ(house.actionGeometry(house.actions()[0]).height(), 36);
    QMenu *rowMenu = openMenuOf(id);
    ASSERT_TRUE(rowMenu);
    for (QMenu *menu : {view->sortMenu(), rowMenu}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        menu->setStyle(&style);
        for (QAction *action : menu->actions())
            EXPECT_EQ(menu->actionGeometry(action).height(), 48) << action->objectName().toStdString();
        EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 18);
        menu->setStyle(nullptr);
    }
    EXPECT_LT(style.pixelMetric(QStyle::PM_SmallIconSize, nullptr, &house), 18);
    house.setStyle(nullptr);
    rowMenu->close();
}

} // namespace lumaroq::test
