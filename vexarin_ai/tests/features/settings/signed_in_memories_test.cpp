#include "vexarin_ai/tests/features/settings/settings_fixture.h"

#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/settings/memory_controller.h"

#include <QPointer>

namespace lumaroq::test {

using SignedInScopeMemoriesTest = SettingsFixture;

TEST_F(SignedInScopeMemoriesTest, PendingNoteDeletesAreSentBeforeTheUserSignsOutAndBeforeTheProgramEnds)
{
    seedNotes(3);
    auto scope = std::make_unique<SignedInScope>(*services);
    QPointer<MemoryController> memory(scope->newMemoryController());
    await(memory->load());

    (void)memory->softDelete(QStringLiteral("mem-1"));
    EXPECT_TRUE(await(services->lifecycle().requestExit()));
    EXPECT_FALSE(storedNoteIds().contains(QStringLiteral("mem-1"))) << "sent before the program ends";

    // The showing ends with a deletion still offered: the controller stays for it.
    (void)memory->softDelete(QStringLiteral("mem-2"));
    memory->dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(memory) << "kept while a deletion is pending";

    await(scope->signOut());
    EXPECT_FALSE(services->session().credential());
    const auto deletes = requestsTo("DELETE", notePath("mem-2"));
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].header("Authorization"), "Bearer tok") << "with the credential still held";
    EXPECT_EQ(storedNoteIds(), QStringList {QStringLiteral("mem-3")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(memory) << "settled and disposed: deleted";
}

} // namespace lumaroq::test
