#include "vexarin_auth/tests/auth_screen_fixture.h"
#include "vexarin_auth/ui/vexarin_forgot_password_screen.h"
#include "vexarin_auth/ui/vexarin_reset_password_screen.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

devservice::AccountConfig withAda()
{
    devservice::AccountConfig config;
    config.passwordMinLength = 10;
    config.accounts.push_back({.email = "ada@example.org", .password = "correct horse", .name = "Ada"});
    return config;
}

// The token of the last reset link the service mailed to the address.
QString mailedResetToken(ScreenFixture &f)
{
    static const QRegularExpression link(QStringLiteral("vexarin-ai://reset\\?token=([0-9a-f]+)&email=ada%40example\\.org"));
    const auto m = link.match(QString::fromStdString(f.logLine("vexarin-ai://reset?")));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TEST(VexarinForgotPasswordScreenTest, SendsTheLinkAndSaysTheSameForAnyAddress)
{
    for (const char *address : {"ada@example.org", "nobody@example.org"}) {
        SCOPED_TRACE(address);
        ScreenFixture f(withAda());
        auto *page = f.open(new VexarinForgotPasswordScreen(*f.scope, QString::fromLatin1(address)));
        EXPECT_EQ(f.edit("vexarin-auth-email")->text(), QString::fromLatin1(address));
        EXPECT_EQ(page->subtitle(), QStringLiteral("Enter your email and we will send you a link to choose a new password."));
        f.click("vexarin-auth-submit");
        ASSERT_TRUE(f.idle());
        EXPECT_TRUE(page->sent());
        EXPECT_FALSE(page->subtitle());
        EXPECT_EQ(f.banners(page), QStringList {QStringLiteral(
            "If an account exists for this address, a reset link is on its way. Check your inbox.")});
        EXPECT_FALSE(f.shown("vexarin-auth-email"));
        EXPECT_EQ(mailedResetToken(f).isEmpty(), std::string(address) != "ada@example.org");
        f.click("vexarin-auth-forgot-back");
        EXPECT_TRUE(f.backAtFirst());
    }
}

TEST(VexarinForgotPasswordScreenTest, AnInvalidAddressIsRefusedBeforeAnyRequest)
{
    ScreenFixture f(withAda());
    f.open(new VexarinForgotPasswordScreen(*f.scope));
    f.type("vexarin-auth-email", QStringLiteral("ada@example"));
    f.click("vexarin-auth-submit");
    EXPECT_EQ(f.fieldError("vexarin-auth-email"), QStringLiteral("Enter a valid email address"));
    EXPECT_EQ(f.requestsTo("forgot"), 0);
}

TEST(VexarinResetPasswordScreenTest, ResetsWithTheMailedTokenAndSignsIn)
{
    ScreenFixture f(withAda());
    lumaroq::test::await(f.controller->forgotPassword(QStringLiteral("ada@example.org")));
    const QString token = mailedResetToken(f);
    ASSERT_FALSE(token.isEmpty());
    auto *page = f.open(new VexarinResetPasswordScreen(*f.scope, token, QStringLiteral("ada@example.org")));
    EXPECT_FALSE(f.shown("vexarin-auth-reset-token")) << "the link brought the token";
    EXPECT_EQ(f.edit("vexarin-auth-email")->text(), QStringLiteral("ada@example.org"));

    // Client-side rules first: the loaded minimum, and a confirmation that differs by a blank.
    lumaroq::test::await(f.controller->loadConfig());
    f.type("vexarin-auth-password", QStringLiteral("123456789"));
    f.type("vexarin-auth-password-confirm", QStringLiteral("123456789 "));
    f.click("vexarin-auth-submit");
    EXPECT_EQ(f.fieldError("vexarin-auth-password"), QStringLiteral("Use at least 10 characters"));
    EXPECT_EQ(f.fieldError("vexarin-auth-password-confirm"), QStringLiteral("Passwords do not match"));
    EXPECT_EQ(f.requestsTo("reset"), 0);

    f.edit("vexarin-auth-password")->setText(QStringLiteral(" new secret "));
    f.edit("vexarin-auth-password-confirm")->setText(QStringLiteral(" new secret "));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.bodyOf("reset")["password"], " new secret ") << "passwords are taken as typed";
    EXPECT_EQ(f.bodyOf("reset")["token"], json::str(token));
    ASSERT_EQ(f.routed.size(), 1u);
    EXPECT_TRUE(f.routed[0]->as<VexarinAuthSigned>());
    EXPECT_FALSE(page->done()) << "a signed-in answer is handed on";
    EXPECT_TRUE(f.edit("vexarin-auth-password")->text().isEmpty());
    EXPECT_TRUE(f.edit("vexarin-auth-password-confirm")->text().isEmpty());
    EXPECT_TRUE(f.session.credential());
}

TEST(VexarinResetPasswordScreenTest, AnExpiredTokenAndAWeakPassword)
{
    ScreenFixture f(withAda());
    lumaroq::test::await(f.controller->forgotPassword(QStringLiteral("ada@example.org")));
    const QString token = mailedResetToken(f);
    // Without a token the page asks for the code from the e-mail.
    auto *page = f.open(new VexarinResetPasswordScreen(*f.scope, std::nullopt, std::nullopt));
    ASSERT_TRUE(f.shown("vexarin-auth-reset-token"));
    EXPECT_TRUE(f.edit("vexarin-auth-email")->text().isEmpty());
    f.click("vexarin-auth-submit");
    EXPECT_EQ(f.fieldError("vexarin-auth-reset-token"), QStringLiteral("Required"));
    EXPECT_EQ(f.fieldError("vexarin-auth-email"), QStringLiteral("Required"));

    f.type("vexarin-auth-reset-token", QStringLiteral(" ") + token + QStringLiteral(" "));
    f.type("vexarin-auth-email", QStringLiteral("ada@example.org"));
    f.type("vexarin-auth-password", QStringLiteral("long enough"));
    f.type("vexarin-auth-password-confirm", QStringLiteral("long enough"));

    // The service finds the password too weak: the reason shows under the field, not in a banner.
    f.service.queue("POST", "/api/vexarin/auth/reset",
                    devservice::ScriptedResponse::json(422, R"({"status":"weak_password","message":"Too weak.",
                        "errors":{"password":["Pick a password that is not on a list of leaked ones."]}})"));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(f.idle());
    EXPECT_TRUE(f.banners(page).isEmpty());
    EXPECT_EQ(f.fieldError("vexarin-auth-password"), QStringLiteral("Pick a password that is not on a list of leaked ones."));
    EXPECT_EQ(f.edit("vexarin-auth-password")->text(), QStringLiteral("long enough")) << "what was typed stays";

    f.control->expireTokens();
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.bodyOf("reset")["token"], json::str(token)) << "the typed code is trimmed";
    EXPECT_EQ(f.banners(page), QStringList {QStringLiteral("This step has expired. Please start again.")});
    EXPECT_TRUE(f.fieldError("vexarin-auth-password").isEmpty());
    EXPECT_TRUE(f.routed.empty());
    EXPECT_FALSE(f.session.credential());
}

TEST(VexarinResetPasswordScreenTest, APlainSuccessShowsTheDoneState)
{
    ScreenFixture f(withAda());
    auto *page = f.open(new VexarinResetPasswordScreen(*f.scope, QStringLiteral("tok"), QStringLiteral("ada@example.org")));
    f.type("vexarin-auth-password", QStringLiteral("long enough"));
    f.type("vexarin-auth-password-confirm", QStringLiteral("long enough"));
    f.service.queue("POST", "/api/vexarin/auth/reset", devservice::ScriptedResponse::json(200, R"({"status":"ok"})"));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(f.idle());
    EXPECT_TRUE(page->done());
    EXPECT_EQ(f.banners(page), QStringList {QStringLiteral("Your password has been changed. You can sign in now.")});
    EXPECT_FALSE(f.shown("vexarin-auth-submit"));
    f.click("vexarin-auth-reset-back");
    EXPECT_TRUE(f.backAtFirst());
}
