#include "vexarin_ai/features/conversations/conversation_list_controller.h"

#include "vexarin_ai/tests/features/conversations/conversations_fixture.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

namespace lumaroq::test {

namespace {

struct ConversationListControllerTest : ConversationsFixture {
    std::unique_ptr<ConversationListController> list;

    void SetUp() override
    {
        ConversationsFixture::SetUp();
        list = make();
    }

    void TearDown() override
    {
        if (list)
            list->dispose();
        list.reset();
        ConversationsFixture::TearDown();
    }

    std::unique_ptr<ConversationListController> make(ConversationListOptions options = {})
    {
        return std::make_unique<ConversationListController>(services->api(), store, options);
    }
};

} // namespace

TEST_F(ConversationListControllerTest, PagesAreReadWithoutRepeatsAndTheLastPageEndsTheCursor)
{
    scriptPage(listPath, Json::array({summary("1", "One"), summary("2", "Two"), summary("1", "One again")}), "p2");
    await(list->refresh());
    EXPECT_EQ(idsOf(list->items()), QStringList({"1", "2"})) << "the first row of a repeated id";
    EXPECT_EQ(list->items()[0].title, "One");
    EXPECT_TRUE(list->hasMore());

    scriptPage(listPath, Json::array({summary("2", "Two"), summary("3"), summary("3"), summary("4")}), "p3");
    await(list->loadMore());
    EXPECT_EQ(idsOf(list->items()), QStringList({"1", "2", "3", "4"}));
    const auto asked = requestsTo("GET", listPath);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].target.find("cursor=p2"), std::string::npos) << asked[1].target;

    scriptPage(listPath, Json::array({summary("4"), summary("1")}), nullptr);
    await(list->loadMore());
    EXPECT_EQ(idsOf(list->items()), QStringList({"1", "2", "3", "4"})) << "nothing new to append";
    EXPECT_FALSE(list->hasMore()) << "the cursor still moves";
}

TEST_F(ConversationListControllerTest, LoadMoreStaysQuietWithoutACursorOrWhileALoadRuns)
{
    QSignalSpy changes(list.get(), &ConversationListController::changed);
    await(list->loadMore());
    EXPECT_EQ(changes.count(), 0) << "no cursor";
    EXPECT_TRUE(requestsTo("GET", listPath).empty());

    setPageSize(1);
    seed("a");
    seed("b");
    seed("c");
    await(list->refresh());
    ASSERT_TRUE(list->hasMore());

    struct Case {
        const char *why;
        std::function<QCoro::Task<>()> running;
    };
    const Case cases[] = {
        {"during a refresh", [&] { return list->refresh(); }},
        {"during another page", [&] { return list->loadMore(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(list->hasMore());
        const size_t before = requestsTo("GET", listPath).size();
        // The stand-in's routes answer under its state lock: while the test holds it, the running load stays out
        // however slow the machine is.
        std::unique_lock hold(service.stateMutex());
        auto running = c.running();
        // The running load's request reaches the service a moment later on a loaded machine.
        ASSERT_TRUE(spinUntil([&] { return requestsTo("GET", listPath).size() > before; }));
        changes.clear();
        auto more = list->loadMore();
        EXPECT_TRUE(more.isReady()) << "it ends at once";
        EXPECT_EQ(changes.count(), 0);
        hold.unlock();
        await(std::move(running));
        await(std::move(more));
        EXPECT_EQ(requestsTo("GET", listPath).size(), before + 1) << "nothing was asked beside the running load";
    }
}

TEST_F(ConversationListControllerTest, LoadFailuresKeepRowsAndCursorAndOnlyARefreshClearsThem)
{
    setPageSize(2);
    for (const char *title : {"e", "d", "c", "b", "a"})
        seed(title);
    await(list->refresh());
    ASSERT_EQ(list->items().size(), 2);
    const std::optional<QString> cursor = list->nextCursor();

    scriptOffline("GET", listPath);
    await(list->loadMore());
    EXPECT_TRUE(list->error());
    EXPECT_EQ(list->items().size(), 2);
    EXPECT_EQ(list->nextCursor(), cursor) << "the same page is asked for again";
    EXPECT_FALSE(list->loadingMore());

    await(list->loadMore());
    EXPECT_EQ(list->items().size(), 4);
    EXPECT_TRUE(list->error()) << "a page that arrives does not clear the failure";

    scriptOffline("GET", listPath, 300ms);
    auto failing = list->refresh();
    EXPECT_TRUE(list->loading());
    EXPECT_FALSE(list->error()) << "a refresh clears it as it starts";
    await(std::move(failing));
    EXPECT_TRUE(list->error());
    EXPECT_EQ(list->items().size(), 4) << "the rows stay";
    EXPECT_FALSE(list->loading());

    await(list->refresh());
    EXPECT_FALSE(list->error());
    EXPECT_EQ(list->items().size(), 2) << "the first page again";
}

TEST_F(ConversationListControllerTest, CreateListsTheNewRowAtTheHeadOfTheUnpinnedRowsAndSelectsIt)
{
    const QString project = seedProject("Garden");
    seed("old", "2026-06-01T09:00:00.000Z");
    seed("pinned", "2026-01-01T09:00:00.000Z", true);
    await(list->refresh());
    const QStringList before = idsOf(list->items());

    QSignalSpy changes(list.get(), &ConversationListController::changed);
    const QString id = await(list->create(project));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(idsOf(list->items()), QStringList({before[0], id, before[1]}));
    EXPECT_EQ(list->selectedId(), id);
    const auto row = list->rowOf(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->projectId, project);
    EXPECT_EQ(row->title, "");
    EXPECT_EQ(list->titleOf(id), "");
    EXPECT_EQ(stored(id)["project_id"], project.toLongLong()) << "created in the project on the service";

    script("POST", listPath, 422, R"({"error":{"code":"validation_failed","message":"No such project."}})");
    EXPECT_TRUE(fails(list->create(QStringLiteral("999"))));
    EXPECT_EQ(list->items().size(), 3) << "a failure changes nothing";
    EXPECT_EQ(list->selectedId(), id);
}

TEST_F(ConversationListControllerTest, CreateAppendsWhenEveryRowIsPinned)
{
    seed("p1", nullptr, true);
    seed("p2", nullptr, true);
    await(list->refresh());
    const QString id = await(list->create());
    EXPECT_EQ(list->items().last().id, id);
    EXPECT_EQ(list->selectedId(), id);
}

TEST_F(ConversationListControllerTest, SelectNotifiesOnlyOnAChangeAndUnknownIdsHaveNoRow)
{
    QSignalSpy changes(list.get(), &ConversationListController::changed);
    list->select(QStringLiteral("7"));
    list->select(QStringLiteral("7"));
    list->select(std::nullopt);
    list->select(std::nullopt);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(list->titleOf(QStringLiteral("7")), std::nullopt);
    EXPECT_EQ(list->rowOf(QStringLiteral("7")), std::nullopt);
}

TEST_F(ConversationListControllerTest, TheStoredSortIsRestoredUnlessTheUserChoseFirst)
{
    const QString key = QString::fromLatin1(ConversationListController::sortKey);
    struct Case {
        const char *why;
        std::optional<QString> stored;
        bool failReads;
        bool chooseFirst;
        ConversationSort expected;
    };
    const Case cases[] = {
        {"a stored sort applies after start-up", QStringLiteral("created"), false, false, ConversationSort::created},
        {"the user's choice made before the read stands", QStringLiteral("created"), false, true,
         ConversationSort::title},
        {"a text that names no sort", QStringLiteral("newest"), false, false, ConversationSort::lastActivity},
        {"nothing stored", std::nullopt, false, false, ConversationSort::lastActivity},
        {"a store that cannot be read", QStringLiteral("title"), true, false, ConversationSort::lastActivity},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        store->values.clear();
        if (c.stored)
            store->values[key] = *c.stored;
        store->failReads = c.failReads;
        store->readDelay = 100ms;
        const int reads = store->reads;
        auto controller = make();
        EXPECT_EQ(controller->sort(), ConversationSort::lastActivity) << "before the store answers";
        if (c.chooseFirst)
            await(controller->setSort(ConversationSort::title));
        ASSERT_TRUE(spinUntil([&] { return store->reads > reads; })) << "the store answers";
        EXPECT_EQ(controller->sort(), c.expected);
        controller->dispose();
    }
}

TEST_F(ConversationListControllerTest, SetSortStoresTheNameAndIgnoresTheCurrentSortAndAFailingStore)
{
    const QString key = QString::fromLatin1(ConversationListController::sortKey);
    spin(20ms);
    QSignalSpy changes(list.get(), &ConversationListController::changed);
    await(list->setSort(ConversationSort::lastActivity));
    EXPECT_EQ(changes.count(), 0) << "the current sort";
    EXPECT_EQ(store->writes, 0);
    EXPECT_FALSE(list->sortChosen());

    await(list->setSort(ConversationSort::title));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store->values[key], "title");
    EXPECT_TRUE(list->sortChosen());

    store->failWrites = true;
    await(list->setSort(ConversationSort::created));
    EXPECT_EQ(list->sort(), ConversationSort::created) << "kept in memory though not stored";
    EXPECT_EQ(store->values[key], "title");
}

TEST_F(ConversationListControllerTest, TheSortLivesInTheProgramsSecureStore)
{
    auto controller = std::make_unique<ConversationListController>(services->api(), services->store());
    await(controller->setSort(ConversationSort::created));
    controller->dispose();
    auto next = std::make_unique<ConversationListController>(services->api(), services->store());
    EXPECT_TRUE(spinUntil([&] { return next->sort() == ConversationSort::created; }));
    next->dispose();
}

} // namespace lumaroq::test
