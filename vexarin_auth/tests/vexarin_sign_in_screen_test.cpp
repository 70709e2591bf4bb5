#include "vexarin_auth/tests/auth_ui_test_support.h"
#include "vexarin_auth/ui/vexarin_auth_field.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_password_field.h"
#include "vexarin_auth/ui/vexarin_register_screen.h"
#include "vexarin_auth/ui/vexarin_sign_in_screen.h"
#include "vexarin_auth/ui/vexarin_social_buttons.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using lumaroq::test::spin;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

namespace {

const char *openConfig = R"({"data":{"registration":"open","providers":{"google":{"enabled":true}}}})";
const char *closedConfig = R"({"data":{"registration":"invite_only"}})";
const char *twoFactorBody = R"({"status":"two_factor_required","data":{"challenge_token":"ch-1","channels":["totp"]}})";

// A sign-in page as the first page of a navigator inside the scope's host.
struct SignInFixture : AuthUiFixture {
    VexarinNavigator *navigator = new VexarinNavigator(&host);
    VexarinSignInScreen *screen = nullptr;

    explicit SignInFixture(const char *serverConfig = openConfig, std::optional<QString> email = std::nullopt)
    {
        if (serverConfig)
            loadServerConfig(serverConfig);
        navigator->resize(host.size());
        screen = new VexarinSignInScreen(*scope, email);
        navigator->push(screen);
        host.show();
        spin(10ms);
    }
    template<typename T = QWidget>
    T *find(const char *key) const { return findKey<T>(screen, key); }
    QString error(const char *key) const { return shownFieldError(screen, key); }
    void type(const char *key, const QString &text) const
    {
        QLineEdit *edit = find<QLineEdit>(key);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void submit() const { QTest::mouseClick(find<QPushButton>("vexarin-auth-submit"), Qt::LeftButton); }
    size_t sent() const { return transport.requests().size(); }
};

} // namespace

TEST(VexarinSignInScreenTest, ValidatesOnSubmitAndSendsNothingWhenInvalid)
{
    SignInFixture f;
    const size_t before = f.sent();
    EXPECT_EQ(f.error("vexarin-auth-email"), QString()) << "nothing is validated before a submit";
    f.submit();
    EXPECT_EQ(f.error("vexarin-auth-email"), QStringLiteral("Required"));
    EXPECT_EQ(f.error("vexarin-auth-password"), QStringLiteral("Required"));
    f.type("vexarin-auth-email", QStringLiteral("ada@example"));
    f.type("vexarin-auth-password", QStringLiteral("x"));
    f.submit();
    EXPECT_EQ(f.error("vexarin-auth-email"), QStringLiteral("Enter a valid email address"));
    EXPECT_EQ(f.error("vexarin-auth-password"), QString()) << "any non-empty password is the service's to judge";
    spin(10ms);
    EXPECT_EQ(f.sent(), before);
}

TEST(VexarinSignInScreenTest, FailureShowsBannerAndFieldErrorsAndKeepsTheTexts)
{
    SignInFixture f;
    f.transport.respondJson(401, R"({"status":"invalid_credentials","message":"Wrong.",
                                     "errors":{"password":["That password is wrong."]}})");
    f.type("vexarin-auth-email", QStringLiteral("ada@example.org"));
    f.type("vexarin-auth-password", QStringLiteral("not it"));
    QTest::keyClick(f.find<QLineEdit>("vexarin-auth-password"), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !f.screen->banner()->isHidden(); }));
    EXPECT_EQ(f.screen->banner()->text(), QStringLiteral("Email or password is incorrect."));
    EXPECT_TRUE(f.screen->banner()->isError());
    EXPECT_EQ(f.error("vexarin-auth-password"), QStringLiteral("That password is wrong."));
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-email")->text(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-password")->text(), QStringLiteral("not it"));
    EXPECT_TRUE(f.routed.empty());
    const Json body = f.sentBody(f.sent() - 1);
    EXPECT_EQ(body["email"], "ada@example.org");
    EXPECT_EQ(body["password"], "not it");
}

TEST(VexarinSignInScreenTest, BusyDisablesTheActionsButNotTheFields)
{
    SignInFixture f;
    const auto answer = f.transport.respondJsonWhenOpened(200, twoFactorBody);
    f.type("vexarin-auth-email", QStringLiteral("ada@example.org"));
    f.type("vexarin-auth-password", QStringLiteral("correct horse"));
    f.submit();
    ASSERT_TRUE(f.controller.busy());
    auto *submit = f.find<VexarinSubmitButton>("vexarin-auth-submit");
    ASSERT_TRUE(spinUntil([&] { return submit->busy(); }));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>("vexarin-auth-forgot")->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>("vexarin-auth-register-link")->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>("vexarin-auth-google")->isEnabled());
    EXPECT_TRUE(f.find<QLineEdit>("vexarin-auth-email")->isEnabled());
    EXPECT_TRUE(f.find<QLineEdit>("vexarin-auth-password")->isEnabled());

    // The two-factor answer empties the password before it is routed on; the address stays.
    answer.complete();
    ASSERT_TRUE(spinUntil([&] { return !f.routed.empty(); }));
    EXPECT_TRUE(f.routed.front()->as<VexarinAuthTwoFactorRequired>());
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-password")->text(), QString());
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-email")->text(), QStringLiteral("ada@example.org"));
    EXPECT_FALSE(submit->busy());
}

// A quick double Enter in the password field sends the sign-in once and routes its answer once
// (a second two-factor page would stack on the first).
TEST(VexarinSignInScreenTest, EnterWhileBusySendsNothingMore)
{
    SignInFixture f;
    f.transport.respondJson(200, twoFactorBody, 100ms);
    f.transport.respondJson(200, twoFactorBody, 100ms);
    f.type("vexarin-auth-email", QStringLiteral("ada@example.org"));
    f.type("vexarin-auth-password", QStringLiteral("correct horse"));
    const size_t before = f.sent();
    QLineEdit *password = f.find<QLineEdit>("vexarin-auth-password");
    QTest::keyClick(password, Qt::Key_Return);
    spin(10ms);
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !f.routed.empty(); }));
    spin(250ms);
    EXPECT_EQ(f.sent(), before + 1);
    EXPECT_EQ(f.routed.size(), 1u);
    EXPECT_FALSE(f.controller.busy());
}

TEST(VexarinSignInScreenTest, SignedAnswerKeepsThePasswordAndGoesToTheRouter)
{
    SignInFixture f;
    f.transport.respondJson(200, R"({"data":{"token":"tok","user":{"id":7}}})");
    f.type("vexarin-auth-email", QStringLiteral("ada@example.org"));
    f.type("vexarin-auth-password", QStringLiteral("correct horse"));
    f.submit();
    ASSERT_TRUE(spinUntil([&] { return !f.routed.empty(); }));
    EXPECT_TRUE(f.routed.front()->as<VexarinAuthSigned>());
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-password")->text(), QStringLiteral("correct horse"));
}

TEST(VexarinSignInScreenTest, RegistrationAndSocialFollowTheServerConfiguration)
{
    {
        SignInFixture f(openConfig);
        EXPECT_FALSE(f.find("vexarin-auth-register-line")->isHidden());
        EXPECT_FALSE(f.find("vexarin-auth-google")->isHidden());
        EXPECT_FALSE(f.find("vexarin-auth-or")->isHidden());
        EXPECT_TRUE(f.find("vexarin-auth-apple")->isHidden()) << "no Apple sign-in off Apple platforms";
        QTest::mouseClick(f.find<QPushButton>("vexarin-auth-register-link"), Qt::LeftButton);
        spin(10ms);
        EXPECT_TRUE(qobject_cast<VexarinRegisterScreen *>(f.navigator->current()));
    }
    {
        SignInFixture f(closedConfig);
        EXPECT_TRUE(f.find("vexarin-auth-register-line")->isHidden());
        EXPECT_TRUE(f.find("vexarin-auth-social")->isHidden());
        EXPECT_TRUE(f.find("vexarin-auth-or")->isHidden());
    }
}

TEST(VexarinSignInScreenTest, ForgotPasswordGetsTheAddressAsTyped)
{
    SignInFixture f(openConfig, QStringLiteral("ada@example.org"));
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-email")->text(), QStringLiteral("ada@example.org"));
    std::optional<QString> handed;
    VexarinAuthSteps steps = f.scope->steps();
    steps.forgotPassword = [&](VexarinAuthScope &, const QString &email) -> QWidget * {
        handed = email;
        return new QWidget;
    };
    f.scope->setSteps(steps);
    f.type("vexarin-auth-email", QStringLiteral("  ada@example.org "));
    QTest::mouseClick(f.find<QPushButton>("vexarin-auth-forgot"), Qt::LeftButton);
    spin(10ms);
    EXPECT_EQ(handed, QStringLiteral("  ada@example.org "));
    EXPECT_EQ(f.navigator->depth(), 2);
}

TEST(VexarinSignInScreenTest, PasswordlessOpensTheSheetWithTheTrimmedAddress)
{
    SignInFixture f;
    std::optional<QString> sheetFor;
    VexarinAuthSteps steps = f.scope->steps();
    steps.passwordlessSheet = [&](QWidget *, VexarinAuthController &, std::optional<QString> email) -> QCoro::Task<> {
        sheetFor = email;
        co_return;
    };
    f.scope->setSteps(steps);
    f.transport.respondJson(200, R"({"status":"passwordless","data":{}})");
    f.type("vexarin-auth-email", QStringLiteral(" ada@example.org "));
    f.type("vexarin-auth-password", QStringLiteral("anything"));
    f.submit();
    ASSERT_TRUE(spinUntil([&] { return sheetFor.has_value(); }));
    EXPECT_EQ(sheetFor, QStringLiteral("ada@example.org"));
    EXPECT_TRUE(f.routed.empty()) << "the sign-in page handles this answer itself";
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-password")->text(), QString());
}

TEST(VexarinSignInScreenTest, GoogleWithoutANativeSignInShowsItsFailure)
{
    SignInFixture f;
    // The nonce arrives; the platform's Google step then fails with an error of its own.
    f.transport.respondJson(200, R"({"data":{"nonce":"n1"}})");
    QTest::mouseClick(f.find<QPushButton>("vexarin-auth-google"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !f.screen->banner()->isHidden(); }));
    EXPECT_EQ(f.screen->banner()->text(), QStringLiteral("Something went wrong. Please try again."));
    EXPECT_TRUE(f.routed.empty());
}

TEST(VexarinSignInScreenTest, ANoticeShowsUntilTheNextOutcome)
{
    const QString notice = QStringLiteral("Your session has expired. Please sign in again.");
    struct Case { const char *why; int status; const char *body; std::optional<QString> banner; };
    const Case cases[] = {
        {"a failure's sentence replaces it", 401, R"({"status":"invalid_credentials","message":"Wrong."})",
         QStringLiteral("Email or password is incorrect.")},
        {"an outcome that is no failure removes it", 200, twoFactorBody, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SignInFixture f(openConfig, QStringLiteral("ada@example.org"));
        f.screen->setNotice(notice);
        ASSERT_FALSE(f.screen->banner()->isHidden());
        EXPECT_EQ(f.screen->banner()->text(), notice);
        EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-email")->text(), QStringLiteral("ada@example.org"));

        const size_t before = f.sent();
        f.transport.respondJson(c.status, c.body);
        f.type("vexarin-auth-password", QStringLiteral("not it"));
        f.submit();
        ASSERT_TRUE(spinUntil([&] { return f.sent() > before && !f.controller.busy(); }));
        spin(10ms);
        EXPECT_EQ(f.screen->banner()->isHidden(), !c.banner);
        if (c.banner) {
            EXPECT_EQ(f.screen->banner()->text(), *c.banner);
        }
    }
}
