#include "vexarin_auth/tests/auth_ui_test_support.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_register_screen.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using lumaroq::test::spin;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

namespace {

const char *config12 = R"({"data":{"registration":"open","password_min_length":12,
    "terms_url":"https://vexarin.example/terms","privacy_url":"file:///srv/privacy.html"}})";

// The registration page pushed above a first page.
struct RegisterFixture : AuthUiFixture {
    VexarinNavigator *navigator = new VexarinNavigator(&host);
    QWidget *first = new QWidget;
    VexarinRegisterScreen *screen = nullptr;

    explicit RegisterFixture(const char *serverConfig = nullptr)
    {
        if (serverConfig)
            loadServerConfig(serverConfig);
        navigator->resize(host.size());
        navigator->push(first);
        screen = new VexarinRegisterScreen(*scope);
        navigator->push(screen);
        host.show();
        spin(10ms);
    }
    template<typename T = QWidget>
    T *find(const char *key) const { return findKey<T>(screen, key); }
    QString error(const char *key) const { return shownFieldError(screen, key); }
    void type(const char *key, const QString &text) const { QTest::keyClicks(find<QLineEdit>(key), text); }
    void fillValid(const QString &password = QStringLiteral("correct horse")) const
    {
        type("vexarin-auth-name", QStringLiteral(" Ada "));
        type("vexarin-auth-email", QStringLiteral("ada@example.org"));
        type("vexarin-auth-password", password);
        type("vexarin-auth-password-confirm", password);
    }
    void accept() const { find<QCheckBox>("vexarin-auth-accept-terms")->setChecked(true); }
    void submit() const { QTest::mouseClick(find<QPushButton>("vexarin-auth-submit"), Qt::LeftButton); }
    bool reminder() const { return !screen->termsReminder()->isHidden(); }
};

} // namespace

TEST(VexarinRegisterScreenTest, TermsMustBeAcceptedBeforeAnythingIsSent)
{
    RegisterFixture f;
    f.fillValid();
    f.submit();
    EXPECT_TRUE(f.reminder());
    EXPECT_EQ(f.screen->termsReminder()->text(), QStringLiteral("Please accept the terms to continue"));
    spin(10ms);
    EXPECT_TRUE(f.transport.requests().empty());
    f.accept();
    EXPECT_FALSE(f.reminder()) << "ticking the box removes the reminder at once";
}

TEST(VexarinRegisterScreenTest, TheTermsReminderLooksLikeTheFieldErrors)
{
    RegisterFixture f;
    f.submit();
    ASSERT_TRUE(f.reminder());
    const QLabel *fieldError = f.screen->findChild<QLabel *>(QStringLiteral("vexarin-auth-name-error"));
    ASSERT_TRUE(fieldError);
    ASSERT_FALSE(fieldError->isHidden());
    const QLabel *reminder = f.screen->termsReminder();
    EXPECT_EQ(QFontInfo(reminder->font()).pixelSize(), QFontInfo(fieldError->font()).pixelSize());
    EXPECT_EQ(reminder->font().weight(), fieldError->font().weight());
    EXPECT_EQ(reminder->palette().color(QPalette::WindowText), fieldError->palette().color(QPalette::WindowText));
}

TEST(VexarinRegisterScreenTest, InvalidFieldsAndTheReminderShowTogether)
{
    RegisterFixture f(config12);
    f.type("vexarin-auth-email", QStringLiteral("ada@@example.org"));
    f.type("vexarin-auth-password", QStringLiteral("elevenchars"));
    f.type("vexarin-auth-password-confirm", QStringLiteral("elevenchar"));
    f.submit();
    EXPECT_TRUE(f.reminder());
    EXPECT_EQ(f.error("vexarin-auth-name"), QStringLiteral("Required"));
    EXPECT_EQ(f.error("vexarin-auth-email"), QStringLiteral("Enter a valid email address"));
    EXPECT_EQ(f.error("vexarin-auth-password"), QStringLiteral("Use at least 12 characters"));
    EXPECT_EQ(f.error("vexarin-auth-password-confirm"), QStringLiteral("Passwords do not match"));
    spin(10ms);
    EXPECT_EQ(f.transport.requests().size(), 1u) << "only the configuration was fetched";
}

TEST(VexarinRegisterScreenTest, SendsTheTypedTextsAndRoutesTheVerificationStep)
{
    RegisterFixture f;
    f.transport.respondJson(200, R"({"status":"verify_email","data":{"email":"ada@example.org","verification":"code",
                                     "verify_token":"vt"}})");
    f.fillValid();
    f.accept();
    QTest::keyClick(f.find<QLineEdit>("vexarin-auth-password-confirm"), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !f.routed.empty(); }));
    const auto *verify = f.routed.front()->as<VexarinAuthVerifyEmail>();
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->verifyToken, QStringLiteral("vt"));
    const Json body = f.sentBody(0);
    EXPECT_EQ(body["name"], "Ada");
    EXPECT_EQ(body["email"], "ada@example.org");
    EXPECT_EQ(body["password"], "correct horse");
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-name")->text(), QStringLiteral(" Ada ")) << "the typed texts stay";
}

TEST(VexarinRegisterScreenTest, WeakPasswordShowsUnderThePasswordOnly)
{
    RegisterFixture f;
    const std::string longMessage(301, 'x');
    f.transport.respondJson(422, (R"({"status":"weak_password","message":")" + longMessage + R"("})").c_str());
    f.fillValid();
    f.accept();
    f.submit();
    ASSERT_TRUE(spinUntil([&] { return !f.error("vexarin-auth-password").isEmpty(); }));
    EXPECT_EQ(f.error("vexarin-auth-password"), QStringLiteral("Please choose a stronger password."));
    EXPECT_TRUE(f.screen->banner()->isHidden());
}

// The service may name other fields beside a weak password: they stay quiet, the password says why.
TEST(VexarinRegisterScreenTest, WeakPasswordLeavesTheOtherFieldsWithoutErrors)
{
    RegisterFixture f;
    f.transport.respondJson(422, R"({"status":"weak_password","errors":{"name":["Name looks odd."],
                                     "email":["Address looks odd."],"password":["Too common."]}})");
    f.fillValid();
    f.accept();
    f.submit();
    ASSERT_TRUE(spinUntil([&] { return !f.error("vexarin-auth-password").isEmpty(); }));
    EXPECT_EQ(f.error("vexarin-auth-password"), QStringLiteral("Too common."));
    EXPECT_EQ(f.error("vexarin-auth-name"), QString());
    EXPECT_EQ(f.error("vexarin-auth-email"), QString());
    EXPECT_TRUE(f.screen->banner()->isHidden());
}

TEST(VexarinRegisterScreenTest, OtherFailuresShowTheBannerAndTheFieldErrors)
{
    RegisterFixture f;
    f.transport.respondJson(409, R"({"status":"exists","errors":{"email":["Taken."],"name":["Too long."]}})");
    f.fillValid();
    f.accept();
    f.submit();
    ASSERT_TRUE(spinUntil([&] { return !f.screen->banner()->isHidden(); }));
    EXPECT_EQ(f.screen->banner()->text(),
              QStringLiteral("An account with this email already exists. Sign in instead, or reset your password."));
    EXPECT_EQ(f.error("vexarin-auth-email"), QStringLiteral("Taken."));
    EXPECT_EQ(f.error("vexarin-auth-name"), QStringLiteral("Too long."));
    EXPECT_EQ(f.find<QLineEdit>("vexarin-auth-password")->text(), QStringLiteral("correct horse"));
}

TEST(VexarinRegisterScreenTest, SignInReturnsAndIsDisabledWhileBusy)
{
    RegisterFixture f;
    const auto answer = f.transport.respondJsonWhenOpened(409, R"({"status":"exists"})");
    f.fillValid();
    f.accept();
    f.submit();
    auto *signIn = f.find<QPushButton>("vexarin-auth-sign-in-link");
    ASSERT_TRUE(spinUntil([&] { return f.find<VexarinSubmitButton>("vexarin-auth-submit")->busy(); }));
    EXPECT_FALSE(signIn->isEnabled());
    answer.complete();
    ASSERT_TRUE(spinUntil([&] { return !f.controller.busy(); }));
    EXPECT_TRUE(spinUntil([&] { return signIn->isEnabled(); }));
    QTest::mouseClick(signIn, Qt::LeftButton);
    spin(10ms);
    EXPECT_EQ(f.navigator->current(), f.first);
}

TEST(VexarinRegisterScreenTest, LegalLinksOpenOnlyWebAddresses)
{
    RegisterFixture f(config12);
    auto *terms = f.find<QPushButton>("vexarin-auth-terms-link");
    ASSERT_TRUE(terms);
    QTest::mouseClick(terms, Qt::LeftButton);
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened.front(), QUrl(QStringLiteral("https://vexarin.example/terms")));
    EXPECT_TRUE(f.find<QLabel>("vexarin-auth-privacy-link")) << "a file: address is plain text";
    EXPECT_FALSE(f.find<QPushButton>("vexarin-auth-privacy-link"));
}
