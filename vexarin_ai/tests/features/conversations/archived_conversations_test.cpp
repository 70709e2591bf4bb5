#include "vexarin_ai/features/conversations/archived_conversations_controller.h"
#include "vexarin_ai/features/conversations/archived_conversations_screen.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"
#include "vexarin_ai/tests/features/conversations/conversations_fixture.h"
#include "vexarin_ai/tests/support/all_answered.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace lumaroq::test {

namespace {

struct ArchivedConversationsTest : ConversationsFixture {
    std::unique_ptr<ConversationListController> library;
    std::unique_ptr<LibraryWindow> window;
    ArchivedConversationsScreen *page = nullptr;
    QStringList opened;

    void SetUp() override
    {
        ConversationsFixture::SetUp();
        library = std::make_unique<ConversationListController>(services->api(), store);
    }

    void TearDown() override
    {
        window.reset();
        spin(20ms);
        library->dispose();
        library.reset();
        ConversationsFixture::TearDown();
    }

    void openPage()
    {
        window = std::make_unique<LibraryWindow>();
        window->show(new QWidget);
        page = new ArchivedConversationsScreen(*library, AppLocalizations::forLocale(QLocale(QStringLiteral("en"))),
                                               [this](QWidget *, const QString &id) { opened.append(id); });
        (void)window->navigator->push(page);
        ASSERT_TRUE(spinUntil([&] { return !page->archived().loading(); }));
    }

    QStringList shownIds() const { return idsOf(page->archived().items()); }

    template<typename T = QWidget>
    T *find(const QString &key) const
    {
        T *w = page->findChild<T *>(key);
        return w && w->isVisibleTo(page) ? w : nullptr;
    }

    static std::string archivedPath() { return listPath; }
};

} // namespace

TEST_F(ArchivedConversationsTest, TheFirstPageStandsAsItComesAndLaterPagesAddOnlyNewIds)
{
    ArchivedConversationsController archived(services->api());
    scriptPage(listPath, Json::array({summary("1"), summary("1"), summary("2")}), "c2");
    await(archived.refresh());
    EXPECT_EQ(idsOf(archived.items()), QStringList({"1", "1", "2"})) << "no filtering of the first page";
    const auto asked = requestsTo("GET", listPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].target.find("archived=1"), std::string::npos) << asked[0].target;

    scriptPage(listPath, Json::array({summary("2"), summary("3"), summary("3"), summary("4")}), nullptr);
    await(archived.loadMore());
    EXPECT_EQ(idsOf(archived.items()), QStringList({"1", "1", "2", "3", "4"}));
    EXPECT_FALSE(archived.hasMore());

    QSignalSpy changes(&archived, &ArchivedConversationsController::changed);
    await(archived.loadMore());
    EXPECT_EQ(changes.count(), 0) << "no cursor";
}

TEST_F(ArchivedConversationsTest, PagesAreReadByCursorAndAFailedPageKeepsRowsAndLoadMore)
{
    setPageSize(2);
    for (int i = 0; i < 5; ++i)
        seed("Archived " + std::to_string(i), nullptr, false, true);
    seed("Listed");
    openPage();
    EXPECT_EQ(shownIds().size(), 2);
    auto *more = find<QPushButton>(QStringLiteral("archived-load-more"));
    ASSERT_TRUE(more);

    scriptOffline("GET", listPath);
    more->click();
    EXPECT_TRUE(spinUntil([&] { return page->archived().error() != nullptr && !page->archived().loadingMore(); }));
    EXPECT_EQ(shownIds().size(), 2);
    more = find<QPushButton>(QStringLiteral("archived-load-more"));
    ASSERT_TRUE(more) << "the rows and Load more stay";

    more->click();
    EXPECT_TRUE(spinUntil([&] { return shownIds().size() == 4; }));
    find<QPushButton>(QStringLiteral("archived-load-more"))->click();
    EXPECT_TRUE(spinUntil([&] { return shownIds().size() == 5; }));
    EXPECT_FALSE(find(QStringLiteral("archived-load-more")));
    EXPECT_TRUE(find(QStringLiteral("archived-") + shownIds()[4]));
}

TEST_F(ArchivedConversationsTest, AnEmptyArchiveSaysSoAndAFailedFirstLoadOffersARetry)
{
    scriptOffline("GET", listPath);
    openPage();
    auto *retry = page->findChild<QPushButton *>(QStringLiteral("error-retry-button"));
    ASSERT_TRUE(retry);
    retry->click();
    EXPECT_TRUE(spinUntil([&] { return find<QLabel>(QStringLiteral("archived-empty")) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("archived-empty"))->text(), "No archived conversations");
    EXPECT_FALSE(find(QStringLiteral("archived-load-more")));
}

TEST_F(ArchivedConversationsTest, RestoreMovesTheRowIntoTheLibraryAndAFailureTakesItBack)
{
    const QString old = seed("Old", "2026-06-01T09:00:00.000Z");
    const QString back = seed("Back", "2026-06-05T09:00:00.000Z", true, true);
    const QString last = seed("Last", nullptr, false, true);
    const QString fresh = seed("Fresh", "2026-06-09T09:00:00.000Z");
    await(library->refresh());
    openPage();
    ASSERT_EQ(shownIds(), QStringList({last, back}));

    scriptOffline("PATCH", conversationPath(back), 300ms);
    find<QPushButton>(QStringLiteral("restore-") + back)->click();
    EXPECT_EQ(shownIds(), QStringList({last})) << "off this page at once";
    EXPECT_EQ(idsOf(library->items()), QStringList({fresh, back, old})) << "in the library by its activity";
    EXPECT_FALSE(library->rowOf(back)->pinned);
    EXPECT_TRUE(spinUntil([&] { return shownIds().size() == 2; }));
    EXPECT_EQ(shownIds(), QStringList({last, back})) << "back at its old place";
    EXPECT_EQ(idsOf(library->items()), QStringList({fresh, old})) << "and out of the library";
    EXPECT_EQ(window->snacks->text(), "Something went wrong on our side. Please try again later.");

    find<QPushButton>(QStringLiteral("restore-") + back)->click();
    EXPECT_TRUE(spinUntil([&] { return stored(back)["archived"] == false && allAnswered(services->http()); }));
    EXPECT_EQ(shownIds(), QStringList({last})) << "restoring does not reload the page";
    EXPECT_EQ(idsOf(library->items()), QStringList({fresh, back, old}));
}

// By keyboard: the focus goes from a Restore to the row that takes its place, from the last one to the row before, and
// from the only one to the text that says nothing is left; never to the page's Back.
TEST_F(ArchivedConversationsTest, AfterRestoreTheKeyboardIsOnTheNextRowAndNeverOnBack)
{
    for (const char *title : {"First", "Second", "Third"})
        seed(title, "2026-06-09T09:00:00.000Z", false, true);
    openPage();
    const QStringList shown = shownIds();
    ASSERT_EQ(shown.size(), 3);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("restore-") + shown[0]) != nullptr; }));
    struct Case {
        const char *why;
        QString restored;
        QString focused;
    };
    const Case cases[] = {
        {"the row that takes its place", shown[0], QStringLiteral("archived-") + shown[1]},
        {"the last: the row before", shown[2], QStringLiteral("restore-") + shown[1]},
        {"the only one: the text that says none is left", shown[1], QStringLiteral("archived-empty")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        auto *restore = find<QPushButton>(QStringLiteral("restore-") + c.restored);
        ASSERT_TRUE(restore);
        restore->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), restore);
        QTest::keyClick(restore, Qt::Key_Space);
        QWidget *now = QApplication::focusWidget();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->objectName(), c.focused) << now->metaObject()->className();
        EXPECT_TRUE(spinUntil([&] { return stored(c.restored)["archived"] == false; }));
        EXPECT_EQ(QApplication::focusWidget(), now) << "and it stays there";
    }
}

TEST_F(ArchivedConversationsTest, RestoringARowTheLibraryListsChangesNothingThereButTellsTheService)
{
    const QString both = seed("Both", nullptr, false, true);
    openPage();
    // The library lists it too (an archive made elsewhere that it has not heard of).
    scriptPage(listPath, Json::array({summary(both.toStdString(), "Both")}), nullptr);
    await(library->refresh());
    const QList<ConversationSummary> before = library->items();
    find<QPushButton>(QStringLiteral("restore-") + both)->click();
    EXPECT_TRUE(spinUntil([&] { return stored(both)["archived"] == false; }));
    EXPECT_EQ(library->items(), before);
    EXPECT_TRUE(shownIds().isEmpty());
}

TEST_F(ArchivedConversationsTest, TheLibrarysArchivedEntryOpensThePageAndATapThereOpensTheConversation)
{
    const QString archived = seed("Put away", nullptr, false, true);
    await(library->refresh());
    window = std::make_unique<LibraryWindow>();
    QStringList openedFromLibrary;
    auto *view = new ConversationListView(*library, {}, [&](const QString &id) { openedFromLibrary.append(id); });
    window->show(view);
    auto *entry = view->findChild<QAbstractButton *>(QStringLiteral("conversation-archived"));
    ASSERT_TRUE(entry);
    entry->click();
    ASSERT_EQ(window->navigator->depth(), 2);
    auto *pushed = qobject_cast<ArchivedConversationsScreen *>(window->navigator->current());
    ASSERT_TRUE(pushed);
    ASSERT_TRUE(spinUntil([&] { return pushed->archived().items().size() == 1; }));
    auto *row = pushed->findChild<QAbstractButton *>(QStringLiteral("archived-") + archived);
    ASSERT_TRUE(row);
    row->click();
    EXPECT_EQ(window->navigator->depth(), 1) << "the page closes first";
    EXPECT_EQ(openedFromLibrary, QStringList({archived}));
}

} // namespace lumaroq::test
