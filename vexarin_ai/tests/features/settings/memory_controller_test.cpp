#include "vexarin_ai/tests/features/settings/settings_fixture.h"

#include "vexarin_ai/features/settings/memory_controller.h"

#include <QSignalSpy>

namespace lumaroq::test {

struct MemoryControllerTest : SettingsFixture {
    std::unique_ptr<MemoryController> memory;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        memory = std::make_unique<MemoryController>(services->api());
    }

    void TearDown() override
    {
        memory.reset();
        SettingsFixture::TearDown();
    }
};

TEST_F(MemoryControllerTest, APendingDeleteCountsAgainstTheLimitUntilTheServiceConfirmsIt)
{
    seedNotes(100);
    await(memory->load());
    ASSERT_TRUE(memory->loaded());
    ASSERT_EQ(memory->items().size(), 100);
    EXPECT_FALSE(memory->canAdd());

    const PendingMemoryDeletePtr first = memory->softDelete(QStringLiteral("mem-7"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index, 6);
    EXPECT_EQ(memory->items().size(), 99);
    EXPECT_EQ(memory->pending().size(), 1);
    EXPECT_FALSE(memory->canAdd()) << "the deleted note still counts";

    memory->undoDelete(first);
    EXPECT_EQ(memory->items().size(), 100) << "Undo brings the count back to 100 notes in the list";
    EXPECT_EQ(memory->items()[6].id, QStringLiteral("mem-7")) << "at its old place";
    EXPECT_TRUE(memory->pending().isEmpty());

    const PendingMemoryDeletePtr second = memory->softDelete(QStringLiteral("mem-7"));
    await(memory->commitDelete(second));
    EXPECT_TRUE(memory->canAdd());
    EXPECT_EQ(requestsTo("DELETE", notePath("mem-7")).size(), 1u);
    EXPECT_FALSE(storedNoteIds().contains(QStringLiteral("mem-7")));

    // A record that is no longer pending changes nothing and sends nothing.
    memory->undoDelete(second);
    await(memory->commitDelete(second));
    memory->undoDelete(first);
    EXPECT_EQ(memory->items().size(), 99);
    EXPECT_EQ(requestsTo("DELETE", notePath("mem-7")).size(), 1u);
    EXPECT_EQ(memory->softDelete(QStringLiteral("mem-missing")), nullptr);
}

TEST_F(MemoryControllerTest, ARefusedDeletePutsTheNoteBackAtItsPlaceOrAtTheEndOfAShorterList)
{
    struct Case {
        const char *why;
        const char *refused;
        QStringList alsoDeleted; // committed before the refusal comes
        QStringList expected;
    };
    const Case cases[] = {
        {"the list as it was", "mem-2", {}, {"mem-1", "mem-2", "mem-3", "mem-4"}},
        {"a shorter list puts it at the end", "mem-4", {"mem-1", "mem-2"}, {"mem-3", "mem-4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        {
            std::lock_guard guard(service.stateMutex());
            assistant->memories.clear();
        }
        seedNotes(4);
        memory = std::make_unique<MemoryController>(services->api());
        await(memory->load());
        const PendingMemoryDeletePtr refused = memory->softDelete(QString::fromLatin1(c.refused));
        for (const QString &id : c.alsoDeleted)
            await(memory->commitDelete(memory->softDelete(id)));
        scriptOffline("DELETE", notePath(c.refused));
        EXPECT_THROW(await(memory->commitDelete(refused)), VexarinApiException);
        EXPECT_EQ(idsOf(memory->items()), c.expected);
        EXPECT_TRUE(memory->pending().isEmpty());
    }
}

TEST_F(MemoryControllerTest, AddAndEditSendTrimmedTextsAndTakeTheServicesAnswer)
{
    seedNotes(2);
    await(memory->load());
    QSignalSpy changes(memory.get(), &MemoryController::changed);
    bool busyWhileAdding = false;
    QObject::connect(memory.get(), &MemoryController::changed, memory.get(), [&] { busyWhileAdding |= memory->busy(); });

    await(memory->add(QStringLiteral("  Call me Ada  ")));
    EXPECT_TRUE(busyWhileAdding);
    EXPECT_FALSE(memory->busy());
    ASSERT_EQ(memory->items().size(), 3);
    EXPECT_EQ(memory->items().last().text, QStringLiteral("Call me Ada")) << "sent trimmed, appended at the end";
    EXPECT_EQ(Json::parse(requestsTo("POST", notesPath).back().body)["text"], "Call me Ada");

    await(memory->edit(QStringLiteral("mem-1"), QStringLiteral(" Prefers metric units\n")));
    EXPECT_EQ(memory->items()[0].text, QStringLiteral("Prefers metric units"));
    EXPECT_EQ(Json::parse(requestsTo("PATCH", notePath("mem-1")).back().body)["text"], "Prefers metric units");

    // Failures reach the caller and change nothing.
    const QList<Memory> before = memory->items();
    scriptOffline("POST", notesPath);
    EXPECT_THROW(await(memory->add(QStringLiteral("Another"))), VexarinApiException);
    scriptOffline("PATCH", notePath("mem-2"));
    EXPECT_THROW(await(memory->edit(QStringLiteral("mem-2"), QStringLiteral("Changed"))), VexarinApiException);
    EXPECT_EQ(memory->items(), before);
    EXPECT_FALSE(memory->busy());
    EXPECT_GE(changes.size(), 8) << "busy on and off around each call";
}

TEST_F(MemoryControllerTest, AFailedLoadKeepsItsErrorUntilTheNextLoadStarts)
{
    scriptOffline("GET", notesPath);
    await(memory->load());
    EXPECT_TRUE(memory->error());
    EXPECT_FALSE(memory->loaded());
    EXPECT_TRUE(memory->items().isEmpty());

    seedNotes(1);
    await(memory->load());
    EXPECT_FALSE(memory->error());
    EXPECT_TRUE(memory->loaded());
    EXPECT_EQ(memory->items().size(), 1);
}

TEST_F(MemoryControllerTest, CommittingEveryPendingDeleteWaitsOnlySoLongAndSendsEachOnce)
{
    seedNotes(3);
    await(memory->load());
    const PendingMemoryDeletePtr quick = memory->softDelete(QStringLiteral("mem-1"));
    const PendingMemoryDeletePtr slow = memory->softDelete(QStringLiteral("mem-2"));
    script("DELETE", notePath("mem-2"), 204, "", 3000ms);

    await(memory->commitPendingDeletes(200ms));
    EXPECT_TRUE(slow->sending) << "the slow one is still on its way when the wait ends";
    ASSERT_TRUE(spinUntil([&] { return memory->pending() == QList<PendingMemoryDeletePtr> {slow}; }));
    EXPECT_FALSE(storedNoteIds().contains(QStringLiteral("mem-1")));
    EXPECT_FALSE(quick->sending);

    // While it is on its way neither Undo nor a second commit touches it.
    memory->undoDelete(slow);
    await(memory->commitDelete(slow));
    EXPECT_EQ(idsOf(memory->items()), QStringList {QStringLiteral("mem-3")});
    ASSERT_TRUE(spinUntil([&] { return memory->pending().isEmpty(); }));
    EXPECT_EQ(requestsTo("DELETE", notePath("mem-2")).size(), 1u);
}

TEST_F(MemoryControllerTest, ADisposedControllerIsReleasedOnceItsLastDeleteIsSettled)
{
    seedNotes(2);
    await(memory->load());
    const PendingMemoryDeletePtr pending = memory->softDelete(QStringLiteral("mem-1"));
    QSignalSpy changes(memory.get(), &MemoryController::changed);
    QSignalSpy released(memory.get(), &MemoryController::released);
    memory->dispose();
    EXPECT_EQ(released.size(), 0) << "its snack bar still commits through it";
    await(memory->commitDelete(pending));
    EXPECT_EQ(released.size(), 1);
    EXPECT_EQ(changes.size(), 0) << "disposed: no notifications";
    EXPECT_FALSE(storedNoteIds().contains(QStringLiteral("mem-1")));

    MemoryController idle(services->api());
    QSignalSpy idleReleased(&idle, &MemoryController::released);
    idle.dispose();
    EXPECT_EQ(idleReleased.size(), 1) << "nothing pending: released at once";
}

} // namespace lumaroq::test
