#include "vexarin_kit/session/vexarin_session.h"

#include "platform/secure_storage/in_memory_secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_kit/session/vexarin_secure_store.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using lumaroq::InMemorySecureStorage;
using lumaroq::test::await;
using Op = InMemorySecureStorage::Operation;

namespace {

const QString key = QStringLiteral("vexarin.session.credential");

VexarinCredentialPtr credentialOf(std::optional<QString> account, const char *token = "token")
{
    return makeVexarinCredential({QString::fromLatin1(token), std::move(account), QStringLiteral("refresh")});
}

QCoro::Task<> finished(VexarinSharedFuture<void> future)
{
    co_await future;
}

// What a listener saw at each change.
struct Seen {
    VexarinCredentialPtr credential;
    int generation = 0;
};

// What a cleaner saw when it ran, and when it started.
struct CleanerRun {
    QString name;
    VexarinSignOutContext context;
    bool sessionSignedOut = false;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

struct VexarinSessionTest : ::testing::Test {
    std::shared_ptr<InMemorySecureStorage> platform = std::make_shared<InMemorySecureStorage>();
    std::shared_ptr<VexarinSecureStore> store = std::make_shared<VexarinSecureStore>(platform);
    std::unique_ptr<VexarinSession> session = makeSession();
    std::vector<Seen> seen;
    std::vector<CleanerRun> runs;

    std::unique_ptr<VexarinSession> makeSession(std::chrono::milliseconds cleanerTimeout = 150ms)
    {
        auto s = std::make_unique<VexarinSession>(VexarinSessionOptions {.store = store, .cleanerTimeout = cleanerTimeout});
        QObject::connect(s.get(), &VexarinSession::changed, [this, raw = s.get()] {
            seen.push_back({raw->credential(), raw->generation()});
        });
        return s;
    }

    // A cleaner that records its run, then takes `delay` (never finishing when negative) or fails.
    VexarinCleaner cleaner(QString name, std::chrono::milliseconds delay = 0ms, bool fails = false)
    {
        return [this, name, delay, fails](VexarinSignOutContext context) -> QCoro::Task<> {
            runs.push_back({name, context, session->credential() == nullptr});
            if (delay < 0ms) {
                co_await QCoro::sleepFor(1h);
            } else if (delay > 0ms) {
                co_await QCoro::sleepFor(delay);
            }
            if (fails)
                throw std::runtime_error("the server is gone");
        };
    }

    std::optional<QString> storedAccount() const
    {
        const auto it = platform->entries().constFind(key);
        if (it == platform->entries().constEnd())
            return std::nullopt;
        const auto credential = VexarinCredential::fromJson(Json::parse(it->toStdString()));
        return credential ? credential->accountId.value_or(QStringLiteral("<none>")) : QStringLiteral("<unreadable>");
    }
};

} // namespace

TEST_F(VexarinSessionTest, RestoresWhatCanBeReadAndDeletesTheRest)
{
    struct Case {
        const char *why;
        std::optional<QString> stored;
        bool restored;
        bool expiry = false;
    };
    const Case cases[] = {
        {"a full credential", QStringLiteral(R"({"access_token":"t","account_id":"a","expires_at":"2026-01-01T00:00:00.000Z"})"), true, true},
        {"an expiry that is not a date leaves no expiry", QStringLiteral(R"({"access_token":"t","account_id":"a","expires_at":"later"})"), true},
        {"no access token", QStringLiteral(R"({"account_id":"a"})"), false},
        {"a refresh token that is a number", QStringLiteral(R"({"access_token":"t","refresh_token":3})"), false},
        {"not JSON", QStringLiteral("{\"access_token\":"), false},
        {"a JSON list", QStringLiteral("[]"), false},
        {"an empty text", QString(), false},
        {"nothing stored", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        platform = std::make_shared<InMemorySecureStorage>();
        store = std::make_shared<VexarinSecureStore>(platform);
        session = makeSession();
        seen.clear();
        if (c.stored)
            platform->put(key, *c.stored);

        await(session->restore());

        ASSERT_EQ(session->credential() != nullptr, c.restored);
        EXPECT_EQ(session->generation(), c.restored ? 1 : 0);
        EXPECT_EQ(seen.size(), c.restored ? 1u : 0u);
        if (c.restored) {
            EXPECT_EQ(session->credential()->accessToken, QStringLiteral("t"));
            EXPECT_EQ(session->credential()->expiresAt.has_value(), c.expiry);
            EXPECT_TRUE(platform->entries().contains(key)) << "a readable credential stays stored";
        } else {
            EXPECT_FALSE(platform->entries().contains(key)) << "an unreadable credential is deleted";
            EXPECT_EQ(platform->calls(Op::remove), c.stored ? 1 : 0) << "nothing to delete when nothing was stored";
        }
    }
}

TEST_F(VexarinSessionTest, RestoreFailuresReachTheCaller)
{
    platform->setFailing(Op::read, true);
    EXPECT_THROW(await(session->restore()), VexarinSecureStorageError);
    EXPECT_FALSE(session->credential());

    platform->setFailing(Op::read, false);
    platform->setFailing(Op::remove, true);
    platform->put(key, QStringLiteral("corrupt"));
    EXPECT_THROW(await(session->restore()), VexarinSecureStorageError) << "the delete of a corrupt value";
    EXPECT_FALSE(session->credential());
    EXPECT_EQ(session->generation(), 0);
}

TEST_F(VexarinSessionTest, SignInStoresTheCredentialAndRaisesTheGeneration)
{
    session->addCleaner(cleaner(QStringLiteral("logout")));
    const auto first = credentialOf(QStringLiteral("a"), "t1");
    await(session->signIn(first));
    EXPECT_EQ(session->credential(), first);
    EXPECT_EQ(session->generation(), 1);
    EXPECT_EQ(platform->entries().value(key), QString::fromStdString(first->toJson().dump()));

    // The same account again: a new credential and generation, and no clean-up.
    const auto again = credentialOf(QStringLiteral("a"), "t2");
    await(session->signIn(again));
    EXPECT_EQ(session->credential(), again);
    EXPECT_EQ(session->generation(), 2);
    EXPECT_EQ(platform->entries().value(key), QString::fromStdString(again->toJson().dump()));
    EXPECT_TRUE(runs.empty());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].credential, again);

    // A failed write keeps what was current.
    platform->setFailing(Op::write, true);
    EXPECT_THROW(await(session->signIn(credentialOf(QStringLiteral("a"), "t3"))), VexarinSecureStorageError);
    EXPECT_EQ(session->credential(), again);
    EXPECT_EQ(session->generation(), 2);
}

TEST_F(VexarinSessionTest, SignInAsAnotherAccountSignsTheFirstOneOut)
{
    struct Case {
        const char *why;
        std::optional<QString> from;
        std::optional<QString> to;
        bool switches;
    };
    const Case cases[] = {
        {"another account", QStringLiteral("a"), QStringLiteral("b"), true},
        {"from an account to none", QStringLiteral("a"), std::nullopt, true},
        {"from none to an account", std::nullopt, QStringLiteral("b"), true},
        {"the same account", QStringLiteral("a"), QStringLiteral("a"), false},
        {"neither has an account", std::nullopt, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        session = makeSession();
        session->addCleaner(cleaner(QStringLiteral("logout"), 20ms));
        const auto from = credentialOf(c.from);
        const auto to = credentialOf(c.to);
        await(session->signIn(from));
        seen.clear();
        runs.clear();

        await(session->signIn(to));

        EXPECT_EQ(session->credential(), to);
        EXPECT_EQ(storedAccount(), c.to.value_or(QStringLiteral("<none>")));
        if (c.switches) {
            EXPECT_EQ(session->generation(), 3) << "once for the sign-out, once for the sign-in";
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].context.credential, from);
            EXPECT_EQ(runs[0].context.reason, VexarinSignOutReason::accountSwitch);
            EXPECT_TRUE(runs[0].sessionSignedOut);
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0].credential, nullptr) << "listeners see the signed-out state in between";
            EXPECT_EQ(seen[0].generation, 2);
            EXPECT_EQ(seen[1].credential, to);
        } else {
            EXPECT_EQ(session->generation(), 2);
            EXPECT_TRUE(runs.empty());
            EXPECT_EQ(seen.size(), 1u);
        }
    }
}

TEST_F(VexarinSessionTest, SignOutClearsAtOnceAndRunsTheCleanersOnce)
{
    EXPECT_EQ(VexarinSessionOptions {}.cleanerTimeout, 8s);
    session->addCleaner(cleaner(QStringLiteral("first"), 10ms));
    session->addCleaner(cleaner(QStringLiteral("second")));
    const auto signedIn = credentialOf(QStringLiteral("a"));
    await(session->signIn(signedIn));
    seen.clear();

    auto running = session->signOut(VexarinSignOutReason::accountDeleted);
    // Before anything else runs: signed out, a new generation, listeners told.
    EXPECT_FALSE(session->credential());
    EXPECT_EQ(session->generation(), 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].credential, nullptr);
    EXPECT_TRUE(runs.empty()) << "cleaners run after the caller has the signed-out state";
    EXPECT_FALSE(running.isDone());
    EXPECT_EQ(platform->calls(Op::remove), 1) << "the delete has started";

    auto second = session->signOut(VexarinSignOutReason::expired);
    EXPECT_TRUE(second == running) << "a sign-out in progress is shared";
    await(finished(running));

    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].name, QStringLiteral("first"));
    EXPECT_EQ(runs[1].name, QStringLiteral("second"));
    for (const auto &run : runs) {
        EXPECT_EQ(run.context.credential, signedIn);
        EXPECT_EQ(run.context.reason, VexarinSignOutReason::accountDeleted) << "the first reason stands";
    }
    EXPECT_FALSE(platform->entries().contains(key));
    EXPECT_EQ(session->generation(), 2);
    EXPECT_EQ(seen.size(), 1u);

    // Signed out already: nothing happens.
    auto idle = session->signOut();
    EXPECT_TRUE(idle.isDone());
    EXPECT_FALSE(idle == running);
    EXPECT_EQ(session->generation(), 2);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(platform->calls(Op::remove), 1);
}

TEST_F(VexarinSessionTest, CleanersAreBoundedAndTheirFailuresIgnored)
{
    const auto limit = 150ms;
    session = makeSession(limit);
    platform->setFailing(Op::remove, true);
    session->addCleaner(cleaner(QStringLiteral("hangs"), -1ms));
    session->addCleaner(cleaner(QStringLiteral("fails"), 0ms, true));
    session->addCleaner([](VexarinSignOutContext) -> QCoro::Task<> {
        throw std::logic_error("thrown before the first suspension");
        co_return;
    });
    session->addCleaner(cleaner(QStringLiteral("last")));
    await(session->signIn(credentialOf(QStringLiteral("a"))));

    auto running = session->signOut();
    EXPECT_FALSE(session->credential()) << "the credential is gone at once";
    await(finished(running));

    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].name, QStringLiteral("last")) << "later cleaners still run";
    // Only the bounded step is timed: from the hanging cleaner's start to the next one's. It ends when its
    // bound runs out, far sooner than the cleaner would (in an hour) or the default bound (8 s).
    const auto step = runs[1].at - runs[0].at;
    EXPECT_GE(step, limit) << "the hanging cleaner had its full time";
    EXPECT_LT(step, 4s) << "and not its own";
}

TEST_F(VexarinSessionTest, CleanersMayChangeTheListWhileTheyRun)
{
    std::function<void()> removeFirst;
    removeFirst = session->addCleaner([this, &removeFirst](VexarinSignOutContext) -> QCoro::Task<> {
        runs.push_back({QStringLiteral("first")});
        removeFirst();
        session->addCleaner(cleaner(QStringLiteral("added")));
        co_return;
    });
    const auto removeSecond = session->addCleaner(cleaner(QStringLiteral("second")));

    await(session->signIn(credentialOf(QStringLiteral("a"))));
    await(finished(session->signOut()));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].name, QStringLiteral("second")) << "the run goes on over its copy of the list";

    runs.clear();
    removeSecond();
    await(session->signIn(credentialOf(QStringLiteral("a"))));
    await(finished(session->signOut()));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, QStringLiteral("added"));
}

TEST_F(VexarinSessionTest, SignInWaitsForARunningSignOut)
{
    session->addCleaner(cleaner(QStringLiteral("slow"), 60ms));
    await(session->signIn(credentialOf(QStringLiteral("a"))));
    auto running = session->signOut();

    const auto next = credentialOf(QStringLiteral("b"));
    auto signIn = session->signIn(next);
    EXPECT_FALSE(session->credential());
    await(std::move(signIn));
    EXPECT_TRUE(running.isDone());
    EXPECT_EQ(session->credential(), next);
    EXPECT_EQ(storedAccount(), std::optional<QString>(QStringLiteral("b")));
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(VexarinSessionTest, RejectedCredentialSignsOutOnlyWhenCurrent)
{
    session->addCleaner(cleaner(QStringLiteral("logout")));
    const auto current = credentialOf(QStringLiteral("a"), "t1");
    await(session->signIn(current));

    await(session->credentialRejected(credentialOf(QStringLiteral("a"), "t0")));
    EXPECT_EQ(session->credential(), current) << "an older credential is not the current one";
    EXPECT_TRUE(runs.empty());

    await(session->credentialRejected(current));
    EXPECT_FALSE(session->credential());
    EXPECT_FALSE(platform->entries().contains(key));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].context.reason, VexarinSignOutReason::expired);
}

TEST_F(VexarinSessionTest, ASignOutIsAnnouncedOnceWithItsCredentialAndReasonBeforeTheChange)
{
    struct Announced {
        VexarinSignOutContext context;
        size_t changesBefore = 0;
    };
    std::vector<Announced> announced;
    QObject::connect(session.get(), &VexarinSession::signingOut, [&](const VexarinSignOutContext &context) {
        announced.push_back({context, seen.size()});
    });
    const auto current = credentialOf(QStringLiteral("a"));
    await(session->signIn(current));
    seen.clear();

    await(session->credentialRejected(current));
    (void)session->signOut(VexarinSignOutReason::userRequested);
    ASSERT_EQ(announced.size(), 1u) << "one sign-out, announced once; signed out already, nothing more";
    EXPECT_EQ(announced[0].context.credential, current);
    EXPECT_EQ(announced[0].context.reason, VexarinSignOutReason::expired);
    EXPECT_EQ(announced[0].changesBefore, 0u) << "announced while the signed-in views are still there";
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(VexarinSessionTest, RefreshReplacesTheCredentialWithinTheGeneration)
{
    const auto old = credentialOf(QStringLiteral("a"), "old");
    await(session->signIn(old));
    seen.clear();

    const auto fresh = credentialOf(QStringLiteral("a"), "fresh");
    await(session->credentialRefreshed(old, fresh));
    EXPECT_EQ(session->credential(), fresh);
    EXPECT_EQ(session->generation(), 1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(platform->entries().value(key), QString::fromStdString(fresh->toJson().dump()));

    // A refresh of what is no longer current is not adopted and not stored.
    const int writes = platform->calls(Op::write);
    await(session->credentialRefreshed(old, credentialOf(QStringLiteral("a"), "stale")));
    EXPECT_EQ(session->credential(), fresh);
    EXPECT_EQ(platform->calls(Op::write), writes);

    // A failed write keeps the current credential.
    platform->setFailing(Op::write, true);
    EXPECT_THROW(await(session->credentialRefreshed(fresh, credentialOf(QStringLiteral("a"), "lost"))),
                 VexarinSecureStorageError);
    EXPECT_EQ(session->credential(), fresh);
}

TEST_F(VexarinSessionTest, RefreshThatEndsAfterASignOutLeavesNothingStored)
{
    // The refresh's write lands after the sign-out's delete.
    platform->setDelay(Op::write, 60ms);
    const auto old = credentialOf(QStringLiteral("a"), "old");
    await(session->signIn(old));

    auto refresh = session->credentialRefreshed(old, credentialOf(QStringLiteral("a"), "fresh"));
    auto running = session->signOut();
    await(std::move(refresh));
    await(finished(running));

    EXPECT_FALSE(session->credential());
    EXPECT_FALSE(platform->entries().contains(key));
    EXPECT_EQ(session->generation(), 2);
}

TEST_F(VexarinSessionTest, RefreshThatEndsAfterAnotherSignInLeavesThatAccountStored)
{
    platform->setDelay(Op::write, 40ms);
    const auto old = credentialOf(QStringLiteral("a"), "old");
    await(session->signIn(old));

    auto refresh = session->credentialRefreshed(old, credentialOf(QStringLiteral("a"), "fresh"));
    const auto other = credentialOf(QStringLiteral("b"));
    auto signIn = session->signIn(other);
    await(std::move(refresh));
    await(std::move(signIn));

    EXPECT_EQ(session->credential(), other);
    EXPECT_EQ(storedAccount(), std::optional<QString>(QStringLiteral("b")));
}

TEST_F(VexarinSessionTest, WithoutAStoreEverythingStaysInMemory)
{
    VexarinSession memory;
    int cleaned = 0;
    memory.addCleaner([&cleaned](VexarinSignOutContext) -> QCoro::Task<> {
        ++cleaned;
        co_return;
    });
    EXPECT_FALSE(memory.store());

    await(memory.restore());
    EXPECT_EQ(memory.generation(), 0);
    const auto old = credentialOf(QStringLiteral("a"), "old");
    await(memory.signIn(old));
    const auto fresh = credentialOf(QStringLiteral("a"), "fresh");
    await(memory.credentialRefreshed(old, fresh));
    EXPECT_EQ(memory.credential(), fresh);
    await(finished(memory.signOut()));
    EXPECT_FALSE(memory.credential());
    EXPECT_EQ(memory.generation(), 2);
    EXPECT_EQ(cleaned, 1);
}

TEST_F(VexarinSessionTest, DisposedSessionNotifiesNoOne)
{
    session->dispose();
    await(session->signIn(credentialOf(QStringLiteral("a"))));
    await(finished(session->signOut()));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(session->generation(), 2);
}
