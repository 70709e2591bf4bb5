// The guarded call: a request refused until changed terms are accepted is sent once more after
// acceptance, and the terms page is shown once for every request waiting on it.
#include "vexarin_ai/tests/support/assistant_api_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QNetworkReply>

using namespace lumaroq;
using namespace lumaroq::test;

namespace {

struct AssistantApiTermsTest : AssistantApiFixture {
    // The terms page stays open until the test answers it.
    VexarinSharedFuture<bool> decision = VexarinSharedFuture<bool>::pending();
    VexarinCredentialPtr renewed = tokenCredential(issueToken("tok-2"));

    void SetUp() override
    {
        AssistantApiFixture::SetUp();
        onPrompt = [this](AssistantTermsRequired) -> QCoro::Task<bool> {
            const VexarinSharedFuture<bool> answer = decision;
            co_return co_await answer;
        };
    }

    // Acceptance replaces the session's credential, as the terms renewal does.
    void accept()
    {
        session.current = renewed;
        decision.complete(true);
    }

    std::vector<std::string> tokensSentTo(const std::string &path) const
    {
        std::vector<std::string> out;
        for (const auto &r : service.requests()) {
            if (r.path == path)
                out.push_back(r.header("Authorization"));
        }
        return out;
    }
};

// Starts a call and keeps its outcome, so that several can be in flight at once.
template<typename T>
struct InFlight {
    VexarinSharedFuture<T> outcome;
    explicit InFlight(QCoro::Task<T> task) : outcome(VexarinSharedFuture<T>::start(std::move(task))) { }
    T result()
    {
        const VexarinSharedFuture<T> pending = outcome;
        return await([](VexarinSharedFuture<T> f) -> QCoro::Task<T> { co_return co_await f; }(pending));
    }
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(AssistantApiTermsTest, WaitsForTheShownPageAndRetriesOnceWithTheNewCredential)
{
    script("GET", "/api/assistant/me", 409, termsRefusal());
    script("GET", "/api/assistant/settings", 409, termsRefusal("ct-2"));
    script("GET", "/api/assistant/memories", 409, termsRefusal("ct-3"));
    script("GET", "/api/assistant/memories", 409, termsRefusal("ct-4"));

    int answered = 0;
    QObject::connect(&http, &QNetworkAccessManager::finished, &http, [&] { ++answered; });
    InFlight<Me> me(api->me());
    ASSERT_TRUE(spinUntil([&] { return prompts == 1; }));
    InFlight<AssistantSettings> settings(api->settings());
    InFlight<QList<Memory>> memories(api->memories());
    // Both refusals reach the open page, however long they take to come back.
    ASSERT_TRUE(spinUntil([&] { return answered == 3; }));
    ASSERT_TRUE(settleEvents());
    EXPECT_EQ(prompts, 1);
    accept();

    EXPECT_EQ(me.result().userEmail, "ada@example.org");
    EXPECT_TRUE(settings.result().memory);
    try {
        memories.result();
        ADD_FAILURE() << "a second terms refusal must fail";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.statusCode, 409);
        EXPECT_EQ(e.code, "terms_required") << "normalized from the error body";
        EXPECT_EQ(e.message, "Accept the new terms.");
    }
    EXPECT_EQ(prompts, 1) << "no second page for the second refusal";
    EXPECT_EQ(tokensSentTo("/api/assistant/me"), (Strings {"Bearer tok-1", "Bearer tok-2"}));
    EXPECT_EQ(tokensSentTo("/api/assistant/settings"), (Strings {"Bearer tok-1", "Bearer tok-2"}));
    EXPECT_EQ(tokensSentTo("/api/assistant/memories"), (Strings {"Bearer tok-1", "Bearer tok-2"}));
}

TEST_F(AssistantApiTermsTest, RetriesAtOnceWhenTheCredentialChangedMeanwhile)
{
    auto slow = devservice::ScriptedResponse::json(409, termsRefusal());
    slow.delay = std::chrono::milliseconds(300);
    service.queue("DELETE", "/api/assistant/memories/mem-9", slow);
    service.queue("DELETE", "/api/assistant/memories/mem-9", devservice::ScriptedResponse::json(204, ""));

    InFlight<bool> deletion([](AssistantApi *a) -> QCoro::Task<bool> {
        auto pending = a->deleteMemory("mem-9");
        co_await std::move(pending);
        co_return true;
    }(&*api));
    ASSERT_TRUE(spinUntil([&] { return service.requestCount() == 1; }));
    session.current = renewed; // another request's page, a refresh or a new sign-in
    deletion.result();
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(tokensSentTo("/api/assistant/memories/mem-9"), (Strings {"Bearer tok-1", "Bearer tok-2"}));
}

TEST_F(AssistantApiTermsTest, FailsWithTheRefusalWhenNothingWasAccepted)
{
    struct Case {
        const char *why;
        const std::string body;
        bool signedIn;
        std::function<void()> onPage; // what happens while the page is open
        int prompts;
        const char *code;
    };
    const Case cases[] = {
        {"the user closes the page", termsRefusal(), true, [this] { decision.complete(false); }, 1, "terms_required"},
        {"accepted, but the credential was not replaced", termsRefusal(), true, [this] { decision.complete(true); }, 1,
         "terms_required"},
        {"the page itself fails", termsRefusal(), true, nullptr, 1, "terms_required"},
        {"no session to renew", termsRefusal(), false, nullptr, 0, "terms_required"},
        {"a terms refusal without a continue token", R"({"error":{"code":"terms_required","continue_token":" "}})", true,
         nullptr, 0, "terms_required"},
        {"another conflict", R"({"error":{"code":"conversation_busy","message":"Still answering."}})", true, nullptr, 0,
         "conversation_busy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        prompts = 0;
        service.clearRequests();
        decision = VexarinSharedFuture<bool>::pending();
        session.current = c.signedIn ? tokenCredential("tok-1") : nullptr;
        if (std::string(c.why) == "the page itself fails") {
            onPrompt = [](AssistantTermsRequired) -> QCoro::Task<bool> {
                throw std::runtime_error("the page could not be shown");
                co_return true;
            };
        } else {
            onPrompt = [this](AssistantTermsRequired) -> QCoro::Task<bool> {
                const VexarinSharedFuture<bool> answer = decision;
                co_return co_await answer;
            };
        }
        script("POST", "/api/assistant/conversations/1/undo", 409, c.body);

        InFlight<UndoneTurn> undo(api->undoLastTurn("1"));
        if (c.onPage) {
            ASSERT_TRUE(spinUntil([&] { return prompts == 1; }));
            c.onPage();
        }
        try {
            undo.result();
            ADD_FAILURE() << "the call must fail";
        } catch (const VexarinApiException &e) {
            EXPECT_EQ(e.statusCode, 409);
            EXPECT_EQ(e.code, c.code);
        }
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(service.requestCount(), 1u) << "sent once";
    }
}

TEST_F(AssistantApiTermsTest, ACallOutWhenItsClientClosesFailsWithoutAskingIt)
{
    // A client of its own on the heap, so that a use after its end shows.
    auto own = std::make_unique<VexarinApiClient>(QString::fromStdString(service.baseUrl()) + QStringLiteral("/api"),
                                                  session, httpTransport(http));
    auto ownApi = std::make_unique<AssistantApi>(*own, http, gate);
    auto slow = devservice::ScriptedResponse::json(200, R"({"data":{}})");
    slow.delay = std::chrono::milliseconds(300);
    service.queue("GET", "/api/assistant/me", std::move(slow));
    InFlight<Me> me(ownApi->me());
    ASSERT_TRUE(spinUntil([&] { return service.requestCount() == 1; }));
    // The program closes its client, as at a sign-out, while the answer is still on its way.
    ownApi.reset();
    own.reset();
    try {
        me.result();
        ADD_FAILURE() << "the call must fail";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.failure, VexarinApiFailure::offline);
    }
    EXPECT_EQ(prompts, 0);
}
