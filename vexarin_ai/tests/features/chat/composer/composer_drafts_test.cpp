#include "vexarin_ai/features/chat/composer/composer_drafts.h"

#include "testing/async_test.h"
#include "vexarin_kit/session/vexarin_session.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

VexarinCredentialPtr credentialOf(std::optional<QString> account)
{
    return makeVexarinCredential({QStringLiteral("token"), std::move(account), QStringLiteral("refresh")});
}

QCoro::Task<> finished(VexarinSharedFuture<void> future)
{
    co_await future;
}

struct ComposerDraftsTest : ::testing::Test {
    VexarinSession session; // in memory only
    ComposerDrafts drafts {session};

    void signIn(const char *account) { test::await(session.signIn(credentialOf(QString::fromLatin1(account)))); }
    // The service refused the credential and it could not be refreshed.
    void expire() { test::await(session.credentialRejected(session.credential())); }

    std::function<void()> source(ComposerDraft draft)
    {
        return drafts.addSource([draft] { return std::optional<ComposerDraft>(draft); });
    }
};

TEST_F(ComposerDraftsTest, OnlyAnExpiredSessionLeavesItsDraft)
{
    struct Case { const char *why; VexarinSignOutReason reason; bool kept; };
    const Case cases[] = {
        {"the service ended the session", VexarinSignOutReason::expired, true},
        {"the user signed out", VexarinSignOutReason::userRequested, false},
        {"the account was deleted", VexarinSignOutReason::accountDeleted, false},
        {"another account signed in", VexarinSignOutReason::accountSwitch, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ComposerDrafts fresh(session);
        const auto remove = fresh.addSource([] { return std::optional<ComposerDraft>(ComposerDraft {QStringLiteral("Hello")}); });
        signIn("a");
        test::await(finished(session.signOut(c.reason)));
        EXPECT_FALSE(fresh.take(std::nullopt)) << "nothing is given while signed out";
        signIn("a");
        EXPECT_EQ(fresh.take(std::nullopt), c.kept ? std::optional<QString>("Hello") : std::nullopt);
        EXPECT_FALSE(fresh.take(std::nullopt)) << "given once";
        remove();
        test::await(finished(session.signOut()));
    }
}

TEST_F(ComposerDraftsTest, TheDraftGoesOnlyToItsAccountAndItsConversation)
{
    const auto remove = source({QStringLiteral("Tomorrow?"), QStringLiteral("c7")});
    signIn("a");
    expire();
    remove(); // the composer went with the session

    signIn("b");
    EXPECT_FALSE(drafts.pending()) << "another account sees nothing of it";
    EXPECT_FALSE(drafts.take(QStringLiteral("c7")));
    test::await(finished(session.signOut()));

    signIn("a");
    ASSERT_TRUE(drafts.pending());
    EXPECT_EQ(drafts.pending()->conversationId, std::optional<QString>("c7"));
    EXPECT_FALSE(drafts.take(std::nullopt)) << "not for a new chat";
    EXPECT_FALSE(drafts.take(QStringLiteral("c8"))) << "nor for another conversation";
    EXPECT_EQ(drafts.take(QStringLiteral("c7")), std::optional<QString>("Tomorrow?"));
    EXPECT_FALSE(drafts.pending());
}

TEST_F(ComposerDraftsTest, TheComposerTheUserWasInIsKept)
{
    struct Case { const char *why; std::vector<ComposerDraft> composers; std::optional<QString> kept; };
    const Case cases[] = {
        {"a send that had not arrived comes first",
         {{"sending", std::nullopt, true, false}, {"shown", std::nullopt, false, true}}, "sending"},
        {"then the composer on screen", {{"shown", std::nullopt, false, true}, {"hidden", std::nullopt}}, "shown"},
        {"then the one that came last", {{"older", std::nullopt}, {"newer", std::nullopt}}, "newer"},
        {"blank composers leave nothing", {{"older", std::nullopt}, {" \n", std::nullopt, false, true}}, "older"},
        {"nothing typed, nothing kept", {{"", std::nullopt, false, true}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ComposerDrafts fresh(session);
        for (const auto &draft : c.composers)
            fresh.addSource([draft] { return std::optional<ComposerDraft>(draft); });
        signIn("a");
        expire();
        signIn("a");
        EXPECT_EQ(fresh.take(std::nullopt), c.kept);
        test::await(finished(session.signOut()));
    }
}

TEST_F(ComposerDraftsTest, AnAccountWithoutAnIdKeepsNothing)
{
    source({QStringLiteral("Hello")});
    test::await(session.signIn(credentialOf(std::nullopt)));
    expire();
    test::await(session.signIn(credentialOf(std::nullopt)));
    EXPECT_FALSE(drafts.take(std::nullopt));
}

} // namespace
} // namespace lumaroq
