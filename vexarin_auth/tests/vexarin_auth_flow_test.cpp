#include "vexarin_auth/tests/auth_service_fixture.h"
#include "vexarin_auth/tests/auth_ui_test_support.h"
#include "vexarin_auth/ui/vexarin_auth_flow.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"
#include "vexarin_auth/ui/vexarin_register_screen.h"
#include "vexarin_auth/ui/vexarin_sign_in_screen.h"
#include "vexarin_auth/ui/vexarin_two_factor_screen.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using lumaroq::test::spin;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

namespace {

const char *openConfig = R"({"data":{"registration":"open"}})";

// A flow over the scripted transport of AuthUiFixture, shown in its host.
struct FlowFixture : AuthUiFixture {
    std::vector<std::shared_ptr<const VexarinAuthSigned>> signedIn;
    VexarinAuthFlow *flow = nullptr;

    void start(std::optional<QString> resetToken = std::nullopt, std::optional<QString> email = std::nullopt,
               std::optional<VexarinAuthSteps> steps = std::nullopt)
    {
        flow = new VexarinAuthFlow(config(), controller,
                                   [this](std::shared_ptr<const VexarinAuthSigned> s) { signedIn.push_back(s); },
                                   resetToken, email, VexarinAuthFlowOptions{.steps = steps}, &host);
        flow->resize(host.size());
        host.show();
    }
    QWidget *current() const { return flow->navigator() ? flow->navigator()->current() : nullptr; }
};

} // namespace

TEST(VexarinAuthFlowTest, LoadedConfigurationShowsSignInAtOnce)
{
    FlowFixture f;
    f.loadServerConfig(openConfig);
    const size_t before = f.transport.requests().size();
    f.start();
    EXPECT_EQ(f.flow->state(), VexarinAuthFlow::State::pages);
    EXPECT_TRUE(qobject_cast<VexarinSignInScreen *>(f.current()));
    spin(20ms);
    EXPECT_EQ(f.transport.requests().size(), before) << "no second load";
}

// Records whether a widget inside the flow has been painted.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QWidget *flow) : m_flow(flow) { qApp->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (watched == m_flow || m_flow->isAncestorOf(static_cast<QWidget *>(watched))))
            painted = true;
        return false;
    }

private:
    QWidget *m_flow;
};

TEST(VexarinAuthFlowTest, AsksForTheConfigurationOnceItsFirstFrameIsOnTheScreen)
{
    FlowFixture f;
    bool paintedWhenAsked = false;
    std::unique_ptr<PaintSeen> seen;
    f.transport.then([&](const VexarinRequest &) -> VexarinResponse {
        paintedWhenAsked = seen && seen->painted;
        return VexarinResponse {200, {{QStringLiteral("content-type"), QStringLiteral("application/json")}}, QByteArray(openConfig)};
    });
    f.flow = new VexarinAuthFlow(f.config(), f.controller, [](auto) {}, std::nullopt, std::nullopt, {}, &f.host);
    seen = std::make_unique<PaintSeen>(f.flow);
    f.flow->resize(f.host.size());
    spin(50ms);
    EXPECT_TRUE(f.transport.requests().empty()) << "a flow that is not on the screen asks for nothing";

    f.host.show();
    ASSERT_TRUE(spinUntil([&] { return f.flow->state() == VexarinAuthFlow::State::pages; }));
    EXPECT_TRUE(paintedWhenAsked) << "the request went out before the first frame";
    spin(20ms);
    EXPECT_EQ(f.transport.requests().size(), 1u);
}

TEST(VexarinAuthFlowTest, FailedLoadShowsTheErrorUntilARetrySucceeds)
{
    FlowFixture f;
    f.transport.then([](const VexarinRequest &) -> VexarinResponse { throw VexarinTransportException(QStringLiteral("refused")); });
    f.start();
    EXPECT_EQ(f.flow->state(), VexarinAuthFlow::State::loading);
    ASSERT_TRUE(spinUntil([&] { return f.flow->state() == VexarinAuthFlow::State::error; }));
    QWidget *page = f.flow->findChild<QWidget *>(QStringLiteral("vexarin-auth-config-error"));
    ASSERT_TRUE(page);
    auto *banner = findKey<VexarinAuthMessage>(page, "vexarin-auth-message");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->text(), QStringLiteral("Could not load the sign-in options.\nCould not reach the server. Check your connection."));

    const auto answer = f.transport.respondJsonWhenOpened(200, openConfig);
    QTest::mouseClick(findKey<QPushButton>(page, "vexarin-auth-retry"), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return f.flow->state() == VexarinAuthFlow::State::loading; }));
    answer.complete();
    ASSERT_TRUE(spinUntil([&] { return f.flow->state() == VexarinAuthFlow::State::pages; }));
    EXPECT_TRUE(qobject_cast<VexarinSignInScreen *>(f.current()));
}

TEST(VexarinAuthFlowTest, TheLoadingIndicatorSitsInTheMiddleOfThePage)
{
    FlowFixture f;
    f.transport.respondJson(200, openConfig, 1500ms);
    f.start();
    ASSERT_EQ(f.flow->state(), VexarinAuthFlow::State::loading);
    QWidget *page = f.flow->findChild<QWidget *>(QStringLiteral("vexarin-auth-loading"));
    QWidget *indicator = f.flow->findChild<QWidget *>(QStringLiteral("vexarin-auth-loading-indicator"));
    ASSERT_TRUE(page && indicator);
    const auto offCentre = [&] {
        const QPoint centre = indicator->mapTo(page, indicator->rect().center());
        return QPoint(centre.x() - page->width() / 2, centre.y() - page->height() / 2);
    };
    // The frame keeps more room below than above: the middle of what is left is a few pixels higher.
    EXPECT_TRUE(spinUntil([&] { return std::abs(offCentre().y()) < 40; })) << offCentre().y();
    EXPECT_LT(std::abs(offCentre().x()), 4);
    ASSERT_TRUE(spinUntil([&] { return f.flow->state() == VexarinAuthFlow::State::pages; }));
}

TEST(VexarinAuthFlowTest, ResetTokenOpensTheResetPageAboveSignIn)
{
    FlowFixture f;
    f.loadServerConfig(openConfig);
    VexarinAuthSteps steps = VexarinAuthSteps::standard();
    QString token;
    steps.resetPassword = [&](VexarinAuthScope &scope, const QString &t, const std::optional<QString> &) -> QWidget * {
        token = t;
        return new VexarinAuthPage(scope, QStringLiteral("Reset"), std::nullopt, false);
    };
    f.start(QStringLiteral("rt-1"), QStringLiteral("ada@example.org"), steps);
    spin(20ms);
    EXPECT_EQ(token, QStringLiteral("rt-1"));
    auto *reset = qobject_cast<VexarinAuthPage *>(f.current());
    ASSERT_TRUE(reset);
    QTest::mouseClick(reset->backButton(), Qt::LeftButton);
    spin(20ms);
    auto *signIn = qobject_cast<VexarinSignInScreen *>(f.current());
    ASSERT_TRUE(signIn);
    EXPECT_EQ(findKey<QLineEdit>(signIn, "vexarin-auth-email")->text(), QStringLiteral("ada@example.org"));
    EXPECT_FALSE(f.flow->handleBack()) << "sign-in is the first page";
}

TEST(VexarinAuthFlowTest, StandardStepsOpenTheLibrarysScreens)
{
    FlowFixture f;
    f.loadServerConfig(openConfig);
    f.start(QStringLiteral("rt-1"), QStringLiteral("ada@example.org"));
    spin(20ms);
    ASSERT_TRUE(f.current());
    EXPECT_STREQ(f.current()->metaObject()->className(), "VexarinResetPasswordScreen");
    EXPECT_TRUE(f.flow->handleBack());
    spin(20ms);
    auto *signIn = qobject_cast<VexarinSignInScreen *>(f.current());
    ASSERT_TRUE(signIn);
    QTest::mouseClick(findKey<QPushButton>(signIn, "vexarin-auth-forgot"), Qt::LeftButton);
    spin(20ms);
    EXPECT_STREQ(f.current()->metaObject()->className(), "VexarinForgotPasswordScreen");

    VexarinAuthTwoFactorRequired challenge;
    challenge.challengeToken = QStringLiteral("ch");
    challenge.channels = {QStringLiteral("totp")};
    auto routed = f.flow->route(f.current(), vexarinOutcome(challenge));
    spin(20ms);
    EXPECT_TRUE(qobject_cast<VexarinTwoFactorScreen *>(f.current()));
    VexarinAuthTermsRequired terms;
    terms.continueToken = QStringLiteral("ct");
    auto routedTerms = f.flow->route(f.current(), vexarinOutcome(terms));
    spin(20ms);
    EXPECT_STREQ(f.current()->metaObject()->className(), "VexarinTermsScreen");
}

namespace {

// Presses Tab (or Shift+Tab) a number of times from the focused control and collects where the focus went.
std::vector<QWidget *> tabThrough(bool forward, int presses)
{
    std::vector<QWidget *> stops;
    for (int i = 0; i < presses; ++i) {
        QWidget *from = QApplication::focusWidget();
        if (!from)
            break;
        if (forward)
            QTest::keyClick(from, Qt::Key_Tab);
        else
            QTest::keyClick(from, Qt::Key_Backtab, Qt::ShiftModifier);
        stops.push_back(QApplication::focusWidget());
    }
    return stops;
}

} // namespace

// Tab and Shift+Tab go on from a page's last and first control to the host's controls around the flow (the note and
// link under the form), and come back into the page; a page hidden under the shown one is never reached.
TEST(VexarinAuthFlowTest, TabGoesOnFromThePageToTheHostsControlsAndNeverToAHiddenPage)
{
    FlowFixture f;
    f.loadServerConfig(openConfig);
    // The host's own controls on both sides of the flow in the window's focus chain.
    auto *before = new QLineEdit(&f.host);
    f.start();
    auto *after = new QLineEdit(&f.host);
    after->show();
    f.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));
    auto *signIn = qobject_cast<VexarinSignInScreen *>(f.current());
    ASSERT_TRUE(signIn);
    QLineEdit *email = findKey<QLineEdit>(signIn, "vexarin-auth-email");
    QLineEdit *password = findKey<QLineEdit>(signIn, "vexarin-auth-password");
    ASSERT_TRUE(before->isVisible() && after->isVisible());

    // Presses enough to go round the window once in either direction.
    const auto walk = [&](QWidget *page, QWidget *from, const std::vector<QWidget *> &within) {
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
            from->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), from);
            const std::vector<QWidget *> stops = tabThrough(forward, 40);
            ASSERT_EQ(stops.size(), 40u);
            for (QWidget *w : stops)
                EXPECT_TRUE(w == before || w == after || (w && page->isAncestorOf(w)))
                    << (w ? w->objectName().toStdString() : "nothing");
            for (QWidget *w : {before, after})
                EXPECT_TRUE(std::find(stops.begin(), stops.end(), w) != stops.end()) << "the host's controls";
            for (QWidget *w : within)
                EXPECT_TRUE(std::find(stops.begin(), stops.end(), w) != stops.end()) << w->objectName().toStdString();
        }
    };
    walk(signIn, email, {email, password});

    // A page pushed later stands at the end of the window's chain, and the page below is hidden.
    QTest::mouseClick(findKey<QPushButton>(signIn, "vexarin-auth-forgot"), Qt::LeftButton);
    spin(20ms);
    QWidget *forgot = f.current();
    ASSERT_TRUE(forgot && forgot != signIn);
    QLineEdit *forgotEmail = findKey<QLineEdit>(forgot, "vexarin-auth-email");
    walk(forgot, forgotEmail, {forgotEmail});
}

TEST(VexarinAuthFlowTest, RoutesEachOutcomeToItsStep)
{
    FlowFixture f;
    f.loadServerConfig(openConfig);
    std::vector<QString> made;
    VexarinAuthSteps steps = VexarinAuthSteps::standard();
    steps.verifyEmail = [&](VexarinAuthScope &scope, auto, std::chrono::seconds cooldown) -> QWidget * {
        made.push_back(QStringLiteral("verify %1").arg(cooldown.count()));
        return new VexarinAuthPage(scope, QStringLiteral("Verify"), std::nullopt, false);
    };
    steps.terms = [&](VexarinAuthScope &scope, auto) -> QWidget * {
        made.push_back(QStringLiteral("terms"));
        return new VexarinAuthPage(scope, QStringLiteral("Terms"), std::nullopt, false);
    };
    f.start(std::nullopt, std::nullopt, steps);

    VexarinAuthVerifyEmail verify;
    auto routedVerify = f.flow->route(f.current(), vexarinOutcome(verify));
    spin(10ms);
    EXPECT_EQ(made, std::vector<QString>{QStringLiteral("verify 60")});
    EXPECT_EQ(f.flow->navigator()->depth(), 2);
    EXPECT_TRUE(f.flow->handleBack());
    spin(10ms);
    EXPECT_EQ(f.flow->navigator()->depth(), 1);

    VexarinAuthTermsRequired terms;
    auto routedTerms = f.flow->route(f.current(), vexarinOutcome(terms));
    spin(10ms);
    EXPECT_EQ(made.back(), QStringLiteral("terms"));
    f.flow->handleBack();
    spin(10ms);

    VexarinAuthSigned done;
    done.token = QStringLiteral("tok");
    lumaroq::test::await(f.flow->route(f.current(), vexarinOutcome(done)));
    EXPECT_EQ(f.signedIn.size(), 1u);
    EXPECT_EQ(f.flow->navigator()->depth(), 1) << "signing in pushes nothing";
    lumaroq::test::await(f.flow->route(f.current(), vexarinOutcome(VexarinAuthDone{})));
    EXPECT_EQ(f.flow->navigator()->depth(), 1);
}

// The whole signed-out road against the stand-in service over HTTP.
TEST(VexarinAuthFlowTest, SignsInWithTwoFactorAndRegistersAgainstTheService)
{
    devservice::AccountConfig accounts;
    accounts.accounts.push_back({.email = "ada@example.org", .password = "correct horse", .name = "Ada",
                                 .twoFactor = true});
    ServiceFixture service(std::move(accounts));
    std::vector<std::shared_ptr<const VexarinAuthSigned>> signedIn;
    std::shared_ptr<const VexarinAuthVerifyEmail> handedOver;
    VexarinAuthSteps steps = VexarinAuthSteps::standard();
    if (!steps.verifyEmail) {
        steps.verifyEmail = [&](VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthVerifyEmail> outcome,
                                std::chrono::seconds) -> QWidget * {
            handedOver = outcome;
            return new VexarinAuthPage(scope, QStringLiteral("Verify"), std::nullopt, false);
        };
    }
    QWidget host;
    host.resize(900, 1000);
    VexarinAuthConfig config{.site = QString::fromStdString(service.service.baseUrl()) + u'/',
                             .productName = QStringLiteral("Lumaroq"),
                             .authPath = QStringLiteral("api/vexarin/auth"),
                             .deviceName = QStringLiteral("mobile")};
    auto *flow = new VexarinAuthFlow(config, *service.controller,
                                     [&](std::shared_ptr<const VexarinAuthSigned> s) { signedIn.push_back(s); },
                                     std::nullopt, std::nullopt, VexarinAuthFlowOptions{.steps = steps}, &host);
    flow->resize(host.size());
    host.show();
    ASSERT_TRUE(spinUntil([&] { return flow->state() == VexarinAuthFlow::State::pages; }));
    VexarinNavigator *navigator = flow->navigator();
    auto *signIn = qobject_cast<VexarinSignInScreen *>(navigator->current());
    ASSERT_TRUE(signIn);

    // A wrong password: the banner says so and the texts stay.
    QTest::keyClicks(findKey<QLineEdit>(signIn, "vexarin-auth-email"), QStringLiteral("ada@example.org"));
    auto *password = findKey<QLineEdit>(signIn, "vexarin-auth-password");
    QTest::keyClicks(password, QStringLiteral("wrong horse"));
    QTest::mouseClick(findKey<QPushButton>(signIn, "vexarin-auth-submit"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !signIn->banner()->isHidden(); }));
    EXPECT_EQ(signIn->banner()->text(), QStringLiteral("Email or password is incorrect."));
    EXPECT_EQ(password->text(), QStringLiteral("wrong horse"));

    // The right one leads to the two-factor page, with the password emptied below it.
    password->clear();
    QTest::keyClicks(password, QStringLiteral("correct horse"));
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<VexarinTwoFactorScreen *>(navigator->current()); }));
    auto *twoFactor = qobject_cast<VexarinTwoFactorScreen *>(navigator->current());
    EXPECT_TRUE(signIn->banner()->isHidden());
    EXPECT_EQ(password->text(), QString());
    const QString code = service.mailedCode();
    ASSERT_EQ(code.size(), 6);

    // A wrong code: the banner counts the attempts left and the field is emptied.
    auto *codeField = findKey<QLineEdit>(twoFactor, "vexarin-auth-code");
    QTest::keyClicks(codeField, code == QLatin1String("000000") ? QStringLiteral("111 111") : QStringLiteral("000 000"));
    QTest::mouseClick(findKey<QPushButton>(twoFactor, "vexarin-auth-submit"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !twoFactor->banner()->isHidden(); }));
    EXPECT_TRUE(twoFactor->banner()->text().startsWith(QStringLiteral("The code is incorrect.")));
    EXPECT_EQ(codeField->text(), QString());
    EXPECT_TRUE(signedIn.empty());

    // The mailed code signs in: the host hears of it once and the session holds the account.
    QTest::keyClicks(codeField, code.left(3) + u' ' + code.mid(3));
    QTest::keyClick(codeField, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !signedIn.empty(); }));
    EXPECT_EQ(signedIn.size(), 1u);
    EXPECT_TRUE(service.session.credential());

    // Back on sign-in, registration runs through to the verification step.
    navigator->popToFirst();
    spin(20ms);
    QTest::mouseClick(findKey<QPushButton>(signIn, "vexarin-auth-register-link"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<VexarinRegisterScreen *>(navigator->current()); }));
    QWidget *registration = navigator->current();
    QTest::keyClicks(findKey<QLineEdit>(registration, "vexarin-auth-name"), QStringLiteral("Grace"));
    QTest::keyClicks(findKey<QLineEdit>(registration, "vexarin-auth-email"), QStringLiteral("grace@example.org"));
    QTest::keyClicks(findKey<QLineEdit>(registration, "vexarin-auth-password"), QStringLiteral("compiler 1952"));
    QTest::keyClicks(findKey<QLineEdit>(registration, "vexarin-auth-password-confirm"), QStringLiteral("compiler 1952"));
    findKey<QCheckBox>(registration, "vexarin-auth-accept-terms")->setChecked(true);
    QTest::mouseClick(findKey<QPushButton>(registration, "vexarin-auth-submit"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return navigator->current() != registration; }));
    EXPECT_EQ(navigator->depth(), 3) << "the verification page lies above registration";
    if (!handedOver) {
        EXPECT_STREQ(navigator->current()->metaObject()->className(), "VexarinVerifyEmailScreen");
    } else {
        EXPECT_EQ(handedOver->email, QStringLiteral("grace@example.org"));
        EXPECT_EQ(handedOver->mode, QStringLiteral("code"));
        EXPECT_TRUE(handedOver->verifyToken);
    }
    EXPECT_TRUE(service.logMentions("grace@example.org: your verification code is"));
}

TEST(VexarinAuthFlowTest, AfterAnExpiredSessionTheSignInPageSaysSo)
{
    for (const bool expired : {false, true}) {
        SCOPED_TRACE(expired ? "the session expired" : "signed out otherwise");
        FlowFixture f;
        f.loadServerConfig(openConfig);
        f.flow = new VexarinAuthFlow(f.config(), f.controller, {}, std::nullopt, QStringLiteral("ada@example.org"),
                                     VexarinAuthFlowOptions {.sessionExpired = expired}, &f.host);
        f.host.show();
        auto *signIn = qobject_cast<VexarinSignInScreen *>(f.current());
        ASSERT_TRUE(signIn);
        EXPECT_EQ(findKey<QLineEdit>(signIn, "vexarin-auth-email")->text(), QStringLiteral("ada@example.org"));
        EXPECT_EQ(signIn->banner()->isHidden(), !expired);
        if (expired) {
            EXPECT_EQ(signIn->banner()->text(), QStringLiteral("Your session has expired. Please sign in again."));
        }
    }
}
