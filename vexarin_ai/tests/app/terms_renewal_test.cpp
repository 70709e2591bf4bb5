#include "vexarin_ai/app/terms_renewal.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/assistant_api_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QLabel>
#include <QNetworkReply>
#include <QSignalSpy>

namespace lumaroq::test {

namespace {

std::shared_ptr<const VexarinAuthSigned> signedAs(const char *userId, const char *token)
{
    auto outcome = std::make_shared<VexarinAuthSigned>();
    outcome->token = QString::fromLatin1(token);
    outcome->user = Json {{"id", userId}};
    return outcome;
}

} // namespace

// The terms screen is a stand-in that the test answers through the page's outcome router.
struct PromptTermsRenewalTest : AppFixture {
    VexarinNavigator navigator;
    QList<TermsScreenArgs> shown;

    void SetUp() override
    {
        AppFixture::SetUp();
        navigator.push(new QLabel(QStringLiteral("home")));
        navigator.resize(600, 400);
        navigator.show();
    }

    TermsScreenFactory screen()
    {
        return [this](TermsScreenArgs args, QWidget *parent) {
            shown.append(args);
            return new QLabel(QStringLiteral("terms"), parent);
        };
    }

    QCoro::Task<bool> prompt(AssistantTermsRequired failure = {QStringLiteral("ct-1"), std::nullopt, std::nullopt})
    {
        return promptTermsRenewal(services->auth(), services->authConfig(), &navigator, services->session(),
                                  std::move(failure), screen());
    }

    // Runs the prompt; `answer` acts once the page is shown; gives the prompt's result.
    bool run(std::function<void()> answer)
    {
        bool result = false;
        bool done = false;
        auto task = [](PromptTermsRenewalTest *test, bool *result, bool *done) -> QCoro::Task<> {
            *result = co_await test->prompt();
            *done = true;
        }(this, &result, &done);
        EXPECT_TRUE(spinUntil([&] { return !shown.isEmpty() || done; }));
        if (!done)
            answer();
        EXPECT_TRUE(spinUntil([&] { return done; }));
        return result;
    }

    void accept(std::shared_ptr<const VexarinAuthSigned> outcome)
    {
        if (outcome)
            issue(outcome->user.value("id", "").c_str(), outcome->token.toLatin1().constData());
        await(shown.last().onOutcome(outcome));
    }
};

TEST_F(PromptTermsRenewalTest, WithoutACredentialAnswersFalseAtOnceWithNoPage)
{
    EXPECT_FALSE(await(prompt()));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(PromptTermsRenewalTest, AcceptanceUnderTheSameAccountKeepsTheGeneration)
{
    signIn("u1");
    const int generation = services->session().generation();
    EXPECT_TRUE(run([&] { accept(signedAs("u1", "fresh")); }));
    EXPECT_EQ(services->session().credential()->accessToken, QStringLiteral("fresh"));
    EXPECT_EQ(services->session().generation(), generation);
    EXPECT_EQ(navigator.depth(), 1);
    // The page's outcome: changed-terms texts, no product without a loaded configuration.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].outcome->continueToken, QStringLiteral("ct-1"));
    EXPECT_FALSE(shown[0].outcome->product);
    EXPECT_FALSE(shown[0].outcome->privacyUrl);
    EXPECT_TRUE(shown[0].outcome->otherProducts.isEmpty());
    EXPECT_EQ(shown[0].texts->termsTitle(QStringLiteral("Lumaroq")), QStringLiteral("Our terms have changed"));
    EXPECT_NE(shown[0].controller, &services->auth()) << "a second controller over a scratch session";
}

TEST_F(PromptTermsRenewalTest, AcceptanceUnderAnotherAccountSwitchesToIt)
{
    signIn("u1");
    const int generation = services->session().generation();
    EXPECT_TRUE(run([&] { accept(signedAs("u2", "other")); }));
    EXPECT_EQ(services->session().credential()->accountId, QStringLiteral("u2"));
    EXPECT_NE(services->session().generation(), generation);
}

TEST_F(PromptTermsRenewalTest, ClosingWithoutAcceptingSignsOut)
{
    signIn("u1");
    EXPECT_FALSE(run([&] { navigator.pop(); }));
    EXPECT_FALSE(services->session().credential());
    EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(PromptTermsRenewalTest, AnOutcomeOtherThanSignedInLeavesThePageOpen)
{
    signIn("u1");
    EXPECT_TRUE(run([&] {
        auto failure = std::make_shared<VexarinAuthFailure>();
        accept(nullptr);
        await(shown.last().onOutcome(failure));
        ASSERT_TRUE(settleEvents());
        EXPECT_EQ(navigator.depth(), 2);
        accept(signedAs("u1", "fresh"));
    }));
}

TEST_F(PromptTermsRenewalTest, ACredentialRefreshedMeanwhileIsReplacedWhenTheAccountIsTheSame)
{
    const auto first = signIn("u1", "tok-1");
    EXPECT_TRUE(run([&] {
        await(services->session().credentialRefreshed(first, credentialOf("u1", "tok-1b")));
        accept(signedAs("u1", "fresh"));
    }));
    EXPECT_EQ(services->session().credential()->accessToken, QStringLiteral("fresh"));
}

TEST_F(PromptTermsRenewalTest, ASessionChangedMeanwhileToAnotherAccountWins)
{
    signIn("u1", "tok-1");
    EXPECT_FALSE(run([&] {
        signIn("u3", "tok-3");
        accept(signedAs("u1", "fresh"));
    }));
    EXPECT_EQ(services->session().credential()->accountId, QStringLiteral("u3"));
}

TEST_F(PromptTermsRenewalTest, WithoutARootNavigatorSignsOut)
{
    signIn("u1");
    EXPECT_FALSE(await(promptTermsRenewal(services->auth(), services->authConfig(), nullptr, services->session(),
                                          {QStringLiteral("ct-1"), std::nullopt, std::nullopt}, screen())));
    EXPECT_FALSE(services->session().credential());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(PromptTermsRenewalTest, TwoRefusedRequestsShowOnePage)
{
    signIn("u1");
    onPrompt = [this](AssistantTermsRequired failure) { return prompt(std::move(failure)); };
    service.queue("GET", "/api/assistant/me", devservice::ScriptedResponse::json(409, termsRefusal()));
    service.queue("GET", "/api/assistant/projects", devservice::ScriptedResponse::json(409, termsRefusal()));
    int refusals = 0;
    QNetworkAccessManager &http = services->http();
    QObject::connect(&http, &QNetworkAccessManager::finished, &http, [&](QNetworkReply *reply) {
        refusals += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 409;
    });
    bool meDone = false;
    bool projectsDone = false;
    auto me = [](AssistantApi &api, bool *done) -> QCoro::Task<> {
        co_await api.me();
        *done = true;
    }(services->api(), &meDone);
    auto projects = [](AssistantApi &api, bool *done) -> QCoro::Task<> {
        co_await api.projects();
        *done = true;
    }(services->api(), &projectsDone);
    // Both refusals reach the page while it is open, however long they take to come back.
    ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty() && refusals == 2; }));
    ASSERT_TRUE(settleEvents());
    EXPECT_EQ(shown.size(), 1);
    const int generation = services->session().generation();
    accept(signedAs("u1", "fresh"));
    ASSERT_TRUE(spinUntil([&] { return meDone && projectsDone; }));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(services->session().generation(), generation);
    int retried = 0;
    for (const auto &request : service.requests())
        if (request.header("Authorization") == "Bearer fresh")
            ++retried;
    EXPECT_EQ(retried, 2) << "each request is sent once more with the new credential";
}

} // namespace lumaroq::test
