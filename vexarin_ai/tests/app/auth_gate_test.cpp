#include "vexarin_ai/app/auth_gate.h"
#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/app/vexarin_ai_app.h"
#include "vexarin_ai/bridge/bridge_lifecycle.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/features/desktop/quick_ask_layer.h"
#include "vexarin_ai/tests/support/all_answered.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

namespace lumaroq::test {

namespace {

// The account flow as the gate made it: what it was given is kept on the widget.
struct MadeFlow {
    std::optional<QString> resetToken;
    std::optional<QString> email;
    bool sessionExpired = false;
    std::function<void(std::shared_ptr<const VexarinAuthSigned>)> onSignedIn;
    QPointer<QWidget> widget;
};

} // namespace

struct AuthGateTest : AppFixture {
    QList<MadeFlow> flows;
    std::unique_ptr<VexarinAiApp> app;

    void SetUp() override
    {
        AppFixture::SetUp();
        // The welcome page was seen by both accounts, so the gate goes straight to the home.
        storage->put(AppServices::welcomeKey(QStringLiteral("u1")), QStringLiteral("1"));
        storage->put(AppServices::welcomeKey(QStringLiteral("u2")), QStringLiteral("1"));
        AuthGate::Options options;
        options.flow = [this](AuthFlowArgs args, QWidget *parent) {
            auto *flow = new QLabel(QStringLiteral("flow"), parent);
            flow->setObjectName(QStringLiteral("fake-flow"));
            flows.append({args.resetToken, args.email, args.sessionExpired, args.onSignedIn, flow});
            return flow;
        };
        app = std::make_unique<VexarinAiApp>(*services, std::move(options));
        app->resize(900, 700);
        app->show();
    }

    void TearDown() override
    {
        app.reset();
        AppFixture::TearDown();
    }

    SignedInView *signedIn() const { return app->gate()->signedInView(); }
    // Objects handed to deleteLater outside any event loop go only when asked for, after what is
    // queued has run dry.
    void settle()
    {
        EXPECT_TRUE(settleEvents());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(AuthGateTest, ANewGenerationRebuildsTheAccountsObjectsAndARefreshKeepsThem)
{
    // The first account's summary is slow to come, so its answer lands after that account is gone.
    scriptMe(200, R"({"user":{"name":"One"},"balance":{"available_eur":1}})", std::chrono::milliseconds(300));
    bool lateAnswerCame = false;
    QNetworkAccessManager &http = services->http();
    QObject::connect(&http, &QNetworkAccessManager::finished, &http, [&](QNetworkReply *reply) {
        lateAnswerCame |= reply->url().path() == QLatin1String("/api/assistant/me")
                          && reply->request().rawHeader("Authorization") == "Bearer tok-1";
    });
    const auto first = signIn("u1", "tok-1");
    ASSERT_TRUE(spinUntil([&] { return signedIn() != nullptr; }));
    QPointer<SignedInView> view(signedIn());
    QPointer<MeController> me(&view->scope().me());
    QPointer<DeviceService> device(view->scope().deviceService());
    ASSERT_TRUE(device);
    EXPECT_TRUE(view->bridgeLifecycle()->registered());
    ASSERT_TRUE(spinUntil([&] { return view->findChild<QWidget *>(QStringLiteral("home-shell")) != nullptr; }));

    // A refresh of the credential: same generation, nothing rebuilt.
    const auto refreshed = credentialOf("u1", "tok-1b");
    await(services->session().credentialRefreshed(first, refreshed));
    settle();
    EXPECT_EQ(signedIn(), view.data());
    EXPECT_EQ(&signedIn()->scope().me(), me.data());

    // Another account: everything of the first is disposed and deleted, fresh objects are made.
    signIn("u2", "tok-2");
    ASSERT_TRUE(spinUntil([&] { return !view && !me && !device; }));
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(signedIn()->scope().generation(), services->session().generation());
    // One account's handlers: its bridge's and its conversation list's pending deletes.
    EXPECT_EQ(services->lifecycle().handlerCount(), 2) << "the old account's exit handlers are gone";
    // The late answer for the first account reaches nobody (the sanitizers watch for it).
    ASSERT_TRUE(spinUntil([&] { return lateAnswerCame; }));
    ASSERT_TRUE(settleEvents());
    EXPECT_TRUE(signedIn());
}

TEST_F(AuthGateTest, SigningOutWithAPageAndADialogOpenReturnsToTheFlowWithNothingOverIt)
{
    signIn("u1");
    ASSERT_TRUE(spinUntil([&] { return signedIn() != nullptr; }));
    auto *settings = new QLabel(QStringLiteral("settings"));
    app->navigator()->push(settings);
    auto *dialog = new VexarinDialog(settings);
    dialog->open();
    settle();
    ASSERT_EQ(app->navigator()->depth(), 2);

    // The flow shown before the sign-in went with it; signing out makes a second one.
    services->auth().signOut();
    ASSERT_TRUE(spinUntil([&] { return app->navigator()->depth() == 1 && flows.size() == 2; }));
    settle();
    EXPECT_FALSE(signedIn());
    EXPECT_TRUE(app->navigator()->isCurrent(app->gate()));
    EXPECT_EQ(app->gate()->flow(), flows.last().widget.data());
    EXPECT_TRUE(app->gate()->findChild<QWidget *>(QStringLiteral("signup-elsewhere-note")));
}

TEST_F(AuthGateTest, ResetLinksRestartTheFlowAndWaitWhileSignedIn)
{
    settle();
    ASSERT_EQ(flows.size(), 1);
    EXPECT_FALSE(flows[0].resetToken);

    // Signed out: the reset step opens at once, with the link's address.
    services->handleDeepLink(QUrl(QStringLiteral("vexarin-ai://reset?token=t1&email=ada%40example.org")));
    ASSERT_EQ(flows.size(), 2);
    EXPECT_EQ(flows[1].resetToken, QStringLiteral("t1"));
    EXPECT_EQ(flows[1].email, QStringLiteral("ada@example.org"));
    EXPECT_EQ(app->gate()->flow(), flows[1].widget.data());
    settle();
    EXPECT_FALSE(flows[0].widget) << "the old flow is gone";

    // The same token again keeps the flow; another token restarts it.
    services->handleDeepLink(QUrl(QStringLiteral("vexarin-ai://reset?token=t1")));
    EXPECT_EQ(flows.size(), 2);
    services->handleDeepLink(QUrl(QStringLiteral("vexarin-ai://reset?token=t2")));
    ASSERT_EQ(flows.size(), 3);
    EXPECT_EQ(flows[2].resetToken, QStringLiteral("t2"));

    // A successful sign-in clears the link.
    signIn("u1");
    flows[2].onSignedIn(nullptr);
    EXPECT_FALSE(services->passwordReset());
    ASSERT_TRUE(spinUntil([&] { return signedIn() != nullptr; }));
    QPointer<SignedInView> view(signedIn());

    // Signed in: a link is kept and changes nothing on screen until the next sign-out, not even a
    // page open over the program (the changed-terms page, say).
    app->navigator()->push(new QLabel(QStringLiteral("terms")));
    services->handleDeepLink(QUrl(QStringLiteral("vexarin-ai://reset?token=t3")));
    settle();
    EXPECT_EQ(signedIn(), view.data());
    EXPECT_EQ(app->navigator()->depth(), 2);
    EXPECT_EQ(flows.size(), 3);
    services->auth().signOut();
    ASSERT_TRUE(spinUntil([&] { return flows.size() == 4; }));
    EXPECT_EQ(flows[3].resetToken, QStringLiteral("t3"));
}

TEST_F(AuthGateTest, AnExpiredSessionsFlowSaysSoWithTheAccountsAddress)
{
    struct Case { const char *why; VexarinSignOutReason reason; bool expired; };
    const Case cases[] = {
        {"the service ended the session", VexarinSignOutReason::expired, true},
        {"the user signed out", VexarinSignOutReason::userRequested, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        scriptMe(200, R"({"user":{"name":"Ada","email":"ada@example.org"},"balance":{"available_eur":1}})");
        signIn("u1");
        ASSERT_TRUE(spinUntil([&] { return signedIn() != nullptr; }));
        MeController &me = signedIn()->scope().me();
        ASSERT_TRUE(spinUntil([&] { return me.me().has_value(); }));
        const qsizetype before = flows.size();
        (void)services->session().signOut(c.reason);
        ASSERT_EQ(flows.size(), before + 1);
        EXPECT_EQ(flows.back().sessionExpired, c.expired);
        EXPECT_EQ(flows.back().email, c.expired ? std::optional<QString>("ada@example.org") : std::nullopt);
        settle();
    }
}

TEST_F(AuthGateTest, WithoutDesktopIntegrationTheNavigatorIsStillInTheLayer)
{
    EXPECT_EQ(app->quickAskLayer()->desktop(), nullptr);
    EXPECT_EQ(app->quickAskLayer()->child(), app->navigator());
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Lumaroq"));
    EXPECT_EQ(services->navigator(), app->navigator());
}

TEST_F(AuthGateTest, FollowsTheThemeMode)
{
    await(services->setThemeMode(ThemeMode::dark));
    EXPECT_TRUE(app->dark());
    EXPECT_EQ(storage->entries().value(QString::fromLatin1(AppServices::themeModeKey)), QStringLiteral("dark"));
    await(services->setThemeMode(ThemeMode::light));
    EXPECT_FALSE(app->dark());
    EXPECT_GE(QApplication::palette().color(QPalette::Window).lightness(), 128);
}

TEST_F(AuthGateTest, TheSignUpNoteOpensTheMakersSite)
{
    settle();
    auto *link = app->findChild<QPushButton *>(QStringLiteral("signup-elsewhere-link"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), SignUpElsewhereNote::makerSite().host());
    auto *text = app->findChild<QLabel *>(QStringLiteral("signup-elsewhere"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().contains(SignUpElsewhereNote::makerSite().host()));
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !launched.isEmpty(); }));
    EXPECT_EQ(launched.first(), SignUpElsewhereNote::makerSite());
}

using SignedInScopeTest = AppFixture;

TEST_F(SignedInScopeTest, MakesTheModelCatalogueOnceAndDisposesItWithTheScope)
{
    signIn("u1");
    auto scope = std::make_unique<SignedInScope>(*services);
    EXPECT_FALSE(scope->hasModels());
    QPointer<ModelsController> models(&scope->models());
    EXPECT_EQ(&scope->models(), models.data()) << "made once";
    scope.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(models) << "gone with the sign-in";
}

TEST_F(SignedInScopeTest, StartsTheDeviceServiceAtOnceAndTheSummaryWhenFirstRead)
{
    signIn("u1");
    service.clearRequests();
    auto scope = std::make_unique<SignedInScope>(*services);
    ASSERT_TRUE(scope->deviceService());
    EXPECT_EQ(scope->deviceService()->storeKey(".device"), QStringLiteral("vexarin_ai.bridge.u1.device"));
    EXPECT_TRUE(spinUntil([&] { return scope->deviceService()->restored(); }));
    EXPECT_FALSE(scope->hasMe());
    // Whatever the scope's start set off has been sent, and its answer has come.
    EXPECT_TRUE(settleEvents());
    EXPECT_TRUE(spinUntil([&] { return allAnswered(services->http()); }));
    for (const auto &request : service.requests())
        EXPECT_NE(request.path, "/api/assistant/me") << "nothing reads the summary yet";

    QPointer<MeController> me(&scope->me());
    ASSERT_TRUE(spinUntil([&] { return me->me().has_value(); }));
    EXPECT_EQ(&scope->me(), me.data()) << "made once";
    scope.reset();
    EXPECT_TRUE(me && me->disposed());
    // Objects handed to deleteLater outside any event loop go only when asked for.
    EXPECT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !me;
    }));
}

} // namespace lumaroq::test
