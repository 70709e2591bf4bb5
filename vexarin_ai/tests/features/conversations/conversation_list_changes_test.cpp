#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/conversation_sections.h"

#include "vexarin_ai/tests/features/conversations/conversations_fixture.h"
#include "vexarin_ai/tests/support/all_answered.h"

namespace lumaroq::test {

namespace {

// The optimistic operations, their rollbacks and the deferred deletes.
struct ConversationListControllerChangesTest : ConversationsFixture {
    std::unique_ptr<ConversationListController> list;
    // The seeded rows, listed in this order: pinned A, B without activity, C at 10:00, D at 09:00.
    QString a, b, c, d;
    QString project1, project2;

    void SetUp() override
    {
        ConversationsFixture::SetUp();
        project1 = seedProject("Garden");
        project2 = seedProject("Taxes");
        d = seed("D", "2026-06-10T09:00:00.000Z");
        c = seed("C", "2026-06-10T10:00:00.000Z");
        b = seed("B");
        a = seed("A", "2026-01-01T09:00:00.000Z", true);
        list = make();
        await(list->refresh());
        ASSERT_EQ(idsOf(list->items()), QStringList({a, b, c, d}));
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

    ConversationSummary archived(const QString &id, const char *at, bool pinned = false)
    {
        ConversationSummary s;
        s.id = id;
        s.title = QStringLiteral("X");
        if (at)
            s.lastMessageAt = QDateTime::fromString(QString::fromLatin1(at), Qt::ISODateWithMs);
        s.pinned = pinned;
        s.archived = true;
        return s;
    }

    QStringList titleEvents;
    void recordTitles()
    {
        QObject::connect(list.get(), &ConversationListController::titleChanged, list.get(),
                         [this](const ConversationTitleChange &change) {
                             titleEvents.append(change.id + QStringLiteral(":") + change.title);
                         });
    }
};

} // namespace

TEST_F(ConversationListControllerChangesTest, UnarchivedRowsArePlacedByPinAndActivity)
{
    const QString x = seed("X", nullptr, false, true);
    struct Case {
        const char *why;
        const char *at;
        bool pinned;
        QStringList expected;
    };
    const Case cases[] = {
        {"between the rows around its time", "2026-06-10T09:30:00.000Z", false, {a, b, c, x, d}},
        {"after the rows of the same time", "2026-06-10T10:00:00.000Z", false, {a, b, c, x, d}},
        {"without activity at the head of the unpinned rows", nullptr, false, {a, x, b, c, d}},
        {"later than every row: still after the row without activity", "2026-06-11T09:00:00.000Z", false,
         {a, b, x, c, d}},
        {"a pinned row comes back unpinned, by its activity", "2026-06-10T09:30:00.000Z", true, {a, b, c, x, d}},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.why);
        setStored(x, "archived", true);
        await(list->refresh());
        await(list->unarchive(archived(x, cs.at, cs.pinned)));
        EXPECT_EQ(idsOf(list->items()), cs.expected);
        const auto row = list->rowOf(x);
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->pinned);
        EXPECT_FALSE(row->archived);
        EXPECT_EQ(stored(x)["archived"], false);
    }
}

TEST_F(ConversationListControllerChangesTest, PinningMovesToTheTopAndUnpinningPlacesByActivity)
{
    await(list->setPinned(d, true));
    EXPECT_EQ(idsOf(list->items()), QStringList({d, a, b, c}));
    EXPECT_EQ(stored(d)["pinned"], true);
    await(list->setPinned(a, false));
    EXPECT_EQ(idsOf(list->items()), QStringList({d, b, c, a})) << "A's activity is the oldest";

    const size_t sent = writesTo(a);
    QSignalSpy changes(list.get(), &ConversationListController::changed);
    await(list->setPinned(a, false));
    await(list->setPinned(QStringLiteral("999"), true));
    EXPECT_EQ(changes.count(), 0) << "the same state, or no such row";
    EXPECT_EQ(writesTo(a), sent);
}

// A refresh shows only the first page, and the service lists the pinned rows there: a row pinned
// from a later page stays listed, pinned, after the refresh.
TEST_F(ConversationListControllerChangesTest, ARowPinnedFromALaterPageStaysListedAndPinnedAfterARefresh)
{
    setPageSize(2);
    await(list->refresh());
    ASSERT_EQ(idsOf(list->items()), QStringList({a, b}));
    await(list->loadMore());
    ASSERT_EQ(idsOf(list->items()), QStringList({a, b, c, d}));
    await(list->setPinned(d, true));
    ASSERT_EQ(idsOf(list->items()), QStringList({d, a, b, c}));

    await(list->refresh());
    const auto row = list->rowOf(d);
    ASSERT_TRUE(row) << "the pinned row is on the first page";
    EXPECT_TRUE(row->pinned);
    EXPECT_EQ(idsOf(list->items()), QStringList({a, d}));
    EXPECT_TRUE(list->hasMore());
    const auto sections = sortConversations(list->items(), ConversationSort::lastActivity, QDateTime::currentDateTime(),
                                            [](const ConversationSummary &s) { return s.title; });
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_EQ(sections[0].group, ConversationGroup::pinned);
    EXPECT_EQ(idsOf(sections[0].conversations), QStringList({a, d}));
}

// Each optimistic change rolled back after a failure, and each rollback left out because a later
// change has altered the row meanwhile.
TEST_F(ConversationListControllerChangesTest, AFailedChangeRollsBackOnlyWhatNoLaterChangeAltered)
{
    using Test = ConversationListControllerChangesTest;
    struct Case {
        const char *why;
        QString target; // whose update fails, once the test lets it
        std::function<QCoro::Task<>(Test &)> change;
        // Runs while the failing call is on its way; may be empty.
        std::function<void(Test &)> meanwhile;
        std::function<void(Test &)> check;
    };
    const QString x = QStringLiteral("77");
    const Case cases[] = {
        {"archive: the row returns to its place", c,
         [](Test &t) -> QCoro::Task<> { co_await t.list->archive(t.c); }, {},
         [](Test &t) { EXPECT_EQ(t.idsOf(t.list->items()), QStringList({t.a, t.b, t.c, t.d})); }},
        {"archive: a refresh brought the row back, so it is not doubled", c,
         [](Test &t) -> QCoro::Task<> { co_await t.list->archive(t.c); },
         [](Test &t) { await(t.list->refresh()); },
         [](Test &t) { EXPECT_EQ(t.idsOf(t.list->items()), QStringList({t.a, t.b, t.c, t.d})); }},
        {"pin: back at its old position, not where the rule would place it", d,
         [](Test &t) { return t.list->setPinned(t.d, true); }, {},
         [](Test &t) {
             EXPECT_EQ(t.idsOf(t.list->items()), QStringList({t.a, t.b, t.c, t.d}));
             EXPECT_FALSE(t.list->rowOf(t.d)->pinned);
         }},
        {"unpin: back at the top", a, [](Test &t) { return t.list->setPinned(t.a, false); }, {},
         [](Test &t) {
             EXPECT_EQ(t.idsOf(t.list->items()), QStringList({t.a, t.b, t.c, t.d}));
             EXPECT_TRUE(t.list->rowOf(t.a)->pinned);
         }},
        {"pin: a refresh showed it unpinned again and a new row came, which both stand", d,
         [](Test &t) { return t.list->setPinned(t.d, true); },
         [](Test &t) {
             await(t.list->refresh());
             (void)await(t.list->create());
         },
         [](Test &t) {
             const QStringList ids = t.idsOf(t.list->items());
             ASSERT_EQ(ids.size(), 5);
             EXPECT_EQ(ids.mid(2), QStringList({t.b, t.c, t.d})) << "not put back at its old index";
             EXPECT_FALSE(t.list->rowOf(t.d)->pinned);
         }},
        {"move: back in its old project", b, [](Test &t) { return t.list->moveToProject(t.b, t.project1); }, {},
         [](Test &t) { EXPECT_EQ(t.list->rowOf(t.b)->projectId, std::nullopt); }},
        {"move: a later move stands", b, [](Test &t) { return t.list->moveToProject(t.b, t.project1); },
         [](Test &t) { await(t.list->moveToProject(t.b, t.project2)); },
         [](Test &t) { EXPECT_EQ(t.list->rowOf(t.b)->projectId, t.project2); }},
        {"unarchive: the row it listed leaves again", x,
         [](Test &t) { return t.list->unarchive(t.archived(QStringLiteral("77"), nullptr)); }, {},
         [](Test &t) { EXPECT_EQ(t.idsOf(t.list->items()), QStringList({t.a, t.b, t.c, t.d})); }},
        {"unarchive: a row that was listed before stays", c,
         [](Test &t) { return t.list->unarchive(t.archived(t.c, nullptr)); }, {},
         [](Test &t) { EXPECT_EQ(t.idsOf(t.list->items()), QStringList({t.a, t.b, t.c, t.d})); }},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.why);
        setStored(b, "project_id", nullptr);
        list = make();
        await(list->refresh());
        ASSERT_EQ(idsOf(list->items()), QStringList({a, b, c, d}));
        // Only the first call fails, and its refusal is held until the change in between has been answered.
        const auto refusal = scriptHeldOffline("PATCH", conversationPath(cs.target));
        const size_t sent = requestsTo("PATCH", conversationPath(cs.target)).size();
        auto change = cs.change(*this);
        // The failing call must be the first to arrive: a loaded machine may otherwise let the later change
        // overtake it and take the scripted failure.
        ASSERT_TRUE(spinUntil([&] { return requestsTo("PATCH", conversationPath(cs.target)).size() > sent; }));
        if (cs.meanwhile)
            cs.meanwhile(*this);
        service.release(*refusal);
        EXPECT_TRUE(fails(std::move(change)));
        cs.check(*this);
        // Rows the case created go, so that the next case starts from the same four.
        for (const ConversationSummary &row : list->items()) {
            if (!QStringList({a, b, c, d}).contains(row.id))
                setStored(row.id, "archived", true);
        }
    }
}

TEST_F(ConversationListControllerChangesTest, ArchiveGivesTheUnpinnedArchivedRowOrNoneForAnUnlistedId)
{
    const auto archivedRow = await(list->archive(a));
    ASSERT_TRUE(archivedRow);
    EXPECT_EQ(archivedRow->id, a);
    EXPECT_FALSE(archivedRow->pinned);
    EXPECT_TRUE(archivedRow->archived);
    EXPECT_EQ(idsOf(list->items()), QStringList({b, c, d}));
    EXPECT_EQ(stored(a)["archived"], true);

    service.clearRequests();
    EXPECT_EQ(await(list->archive(QStringLiteral("999"))), std::nullopt);
    EXPECT_EQ(service.requestCount(), 0u) << "nothing is sent for an unlisted id";

    EXPECT_TRUE(fails(list->moveToProject(QStringLiteral("999"), project1))) << "the service knows no such conversation";
    EXPECT_EQ(requestsTo("PATCH", conversationPath(QStringLiteral("999"))).size(), 1u)
        << "a move is sent also without a listed row";
    EXPECT_EQ(idsOf(list->items()), QStringList({b, c, d}));
}

TEST_F(ConversationListControllerChangesTest, RenameSendsNothingForABlankTheSameOrAnUnlistedTitle)
{
    recordTitles();
    struct Case {
        const char *why;
        QString id;
        QString title;
    };
    const Case cases[] = {
        {"only spaces", c, QStringLiteral("   ")},
        {"the current title, with spaces around", c, QStringLiteral(" C ")},
        {"no such row", QStringLiteral("999"), QStringLiteral("New")},
    };
    QSignalSpy changes(list.get(), &ConversationListController::changed);
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.why);
        await(list->rename(cs.id, cs.title));
        EXPECT_EQ(writesTo(cs.id), 0u);
    }
    EXPECT_TRUE(titleEvents.isEmpty());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ConversationListControllerChangesTest, RenameEmitsTheTypedTitleAndThenTheServicesOwn)
{
    recordTitles();
    await(list->rename(c, QStringLiteral("  Plans  ")));
    EXPECT_EQ(titleEvents, QStringList({c + ":Plans"}));
    EXPECT_EQ(stored(c)["title"], "Plans");

    titleEvents.clear();
    script("PATCH", conversationPath(c), 200, summary(c.toStdString(), "Plans for June").dump());
    await(list->rename(c, QStringLiteral("June")));
    EXPECT_EQ(titleEvents, QStringList({c + ":June", c + ":Plans for June"}));
    EXPECT_EQ(list->titleOf(c), "Plans for June");

    titleEvents.clear();
    script("PATCH", conversationPath(c), 200, summary(c.toStdString(), "").dump());
    await(list->rename(c, QStringLiteral("July")));
    EXPECT_EQ(titleEvents, QStringList({c + ":July"})) << "an empty title from the service is ignored";
    EXPECT_EQ(list->titleOf(c), "July");
}

TEST_F(ConversationListControllerChangesTest, AFailedRenameShowsTheOldTitleUnlessALaterRenameStands)
{
    recordTitles();
    scriptOffline("PATCH", conversationPath(c));
    EXPECT_TRUE(fails(list->rename(c, QStringLiteral("Lost"))));
    EXPECT_EQ(list->titleOf(c), "C");
    EXPECT_EQ(titleEvents, QStringList({c + ":Lost", c + ":C"}));

    titleEvents.clear();
    const auto refusal = scriptHeldOffline("PATCH", conversationPath(c));
    auto first = list->rename(c, QStringLiteral("First"));
    // The held failure is the first rename's: the second is sent once the first has arrived, and the
    // failure comes only after the second rename has been answered.
    ASSERT_TRUE(spinUntil([&] { return requestsTo("PATCH", conversationPath(c)).size() == 2; }));
    await(list->rename(c, QStringLiteral("Second")));
    service.release(*refusal);
    EXPECT_TRUE(fails(std::move(first)));
    EXPECT_EQ(list->titleOf(c), "Second");
    EXPECT_EQ(titleEvents, QStringList({c + ":First", c + ":Second", c + ":Second"}))
        << "the failure shows the title that stands";
}

TEST_F(ConversationListControllerChangesTest, ADeletedRowStaysHiddenFromRefreshesAndAnUndoPutsItBackAtItsIndex)
{
    list->select(c);
    QSignalSpy changes(list.get(), &ConversationListController::changed);
    const PendingDeletePtr pending = list->softDelete(c);
    ASSERT_TRUE(pending);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(pending->index, 2);
    EXPECT_EQ(list->selectedId(), std::nullopt) << "the deleted row was selected";
    EXPECT_EQ(list->titleOf(c), std::nullopt) << "a pending delete counts as absent";
    EXPECT_EQ(list->softDelete(c), nullptr) << "no longer listed";

    await(list->refresh());
    EXPECT_EQ(idsOf(list->items()), QStringList({a, b, d})) << "the service still lists it, the list does not";

    await(list->archive(d));
    await(list->archive(b));
    list->undoDelete(pending);
    EXPECT_EQ(idsOf(list->items()), QStringList({a, c})) << "at its old index, clamped";
    await(list->commitDelete(pending));
    list->undoDelete(pending);
    EXPECT_EQ(writesTo(c), 0u) << "nothing is sent after an undo";

    await(list->refresh());
    EXPECT_EQ(idsOf(list->items()), QStringList({a, c})) << "listed normally again";
}

TEST_F(ConversationListControllerChangesTest, ADeleteIsSentOnceByItsCommitOrItsTimer)
{
    list = make({.commitDelay = 150ms});
    await(list->refresh());
    const PendingDeletePtr first = list->softDelete(b);
    await(list->commitDelete(first));
    await(list->commitDelete(first));
    EXPECT_EQ(requestsTo("DELETE", conversationPath(b)).size(), 1u);
    EXPECT_TRUE(list->pendingDeletes().isEmpty());
    EXPECT_TRUE(stored(b).is_null());

    const PendingDeletePtr second = list->softDelete(c);
    EXPECT_TRUE(spinUntil([&] { return second->done && list->pendingDeletes().isEmpty(); }))
        << "the timer commits it";
    EXPECT_EQ(requestsTo("DELETE", conversationPath(c)).size(), 1u);
    list->undoDelete(second);
    EXPECT_EQ(list->rowOf(c), std::nullopt) << "too late to undo";
}

TEST_F(ConversationListControllerChangesTest, AFailedCommitListsTheRowAgainUnlessDisposed)
{
    const PendingDeletePtr pending = list->softDelete(c);
    scriptOffline("DELETE", conversationPath(c));
    EXPECT_TRUE(fails(list->commitDelete(pending)));
    EXPECT_EQ(idsOf(list->items()), QStringList({a, b, c, d}));
    EXPECT_TRUE(list->pendingDeletes().isEmpty());

    recordTitles();
    const PendingDeletePtr again = list->softDelete(c);
    scriptOffline("DELETE", conversationPath(c), 200ms);
    QSignalSpy changes(list.get(), &ConversationListController::changed);
    list->dispose();
    EXPECT_TRUE(again->done) << "dispose sends it at once";
    (void)list->rename(a, QStringLiteral("After"));
    EXPECT_TRUE(spinUntil([&] { return requestsTo("DELETE", conversationPath(c)).size() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return allAnswered(services->http()); })) << "the refusal and the rename came back";
    EXPECT_EQ(list->rowOf(c), std::nullopt) << "a failed commit after dispose restores nothing";
    EXPECT_EQ(changes.count(), 0) << "nothing notifies after dispose";
    EXPECT_TRUE(titleEvents.isEmpty()) << "and no title change is emitted";
}

TEST_F(ConversationListControllerChangesTest, PendingDeletesAreSentBeforeTheCredentialGoesWithABoundedWait)
{
    // The wait ends with the answers: the limit here is one that no machine reaches (await gives up first).
    const PendingDeletePtr quick = list->softDelete(c);
    await(list->commitPendingDeletes(60s), 20s);
    EXPECT_TRUE(quick->done);
    EXPECT_TRUE(stored(c).is_null()) << "the quick one reached the service";

    // And at the limit: the slow answer would come only after await has given up.
    const PendingDeletePtr slow = list->softDelete(b);
    const PendingDeletePtr beside = list->softDelete(d);
    scriptOffline("DELETE", conversationPath(b), 60s);
    await(list->commitPendingDeletes(300ms), 20s);
    EXPECT_TRUE(slow->done);
    EXPECT_TRUE(beside->done);
    EXPECT_TRUE(spinUntil([&] { return requestsTo("DELETE", conversationPath(b)).size() == 1 && stored(d).is_null(); }))
        << "the slow one was sent too, and the one beside it reached the service";
}

} // namespace lumaroq::test
