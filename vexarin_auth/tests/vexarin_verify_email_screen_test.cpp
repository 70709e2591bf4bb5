#include "vexarin_auth/state/vexarin_email_code_step.h"
#include "vexarin_auth/tests/auth_screen_fixture.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"
#include "vexarin_auth/ui/vexarin_verify_email_screen.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using lumaroq::test::spin;
using namespace std::chrono_literals;

namespace {

devservice::AccountConfig unverifiedAda(const std::string &verification = "code")
{
    devservice::AccountConfig config;
    config.verification = verification;
    config.codeAttempts = 2;
    config.verifyTokenSeconds = 600;
    config.accounts.push_back({.email = "ada@example.org", .password = "correct horse", .name = "Ada", .verified = false});
    return config;
}

// A verification screen for Ada's sign-in, which the service answers with "verify_email".
struct VerifyFixture : ScreenFixture {
    std::shared_ptr<const VexarinAuthVerifyEmail> outcome;
    VexarinVerifyEmailScreen *screen = nullptr;

    explicit VerifyFixture(devservice::AccountConfig config = unverifiedAda()) : ScreenFixture(std::move(config)) {}

    void signInAndOpen()
    {
        const auto answer = lumaroq::test::await(controller->signIn(QStringLiteral("ada@example.org"),
                                                                     QStringLiteral("correct horse")));
        outcome = std::dynamic_pointer_cast<const VexarinAuthVerifyEmail>(answer);
        ASSERT_TRUE(outcome) << answer->toString().toStdString();
        openFor(outcome);
    }
    void openFor(std::shared_ptr<const VexarinAuthVerifyEmail> o)
    {
        screen = open(new VexarinVerifyEmailScreen(*scope, std::move(o), 60s, clock));
    }
    QString wrongCode() const
    {
        const QString mailed = const_cast<VerifyFixture *>(this)->mailedCode();
        return mailed == QStringLiteral("000000") ? QStringLiteral("999999") : QStringLiteral("000000");
    }
    QStringList shownBanners() const { return banners(screen); }
    QString snackBar() const { return snacks->isShowing() ? snacks->text() : QString(); }
};

} // namespace

TEST(VexarinVerifyEmailScreenTest, CodeModeCountsDownLocksAfterTheLastAttemptAndOpensAgainOnResend)
{
    VerifyFixture f;
    f.signInAndOpen();
    ASSERT_FALSE(f.screen->linkMode());
    EXPECT_EQ(f.screen->page()->title(), QStringLiteral("Check your inbox"));
    EXPECT_EQ(f.screen->page()->subtitle(),
              QStringLiteral("Enter the 6-digit code we emailed to ada@example.org to confirm your email address."));
    EXPECT_EQ(f.window.focusWidget(), f.edit("vexarin-auth-email-code"));
    EXPECT_EQ(f.text("vexarin-auth-resend-code"), QStringLiteral("Resend code in 60 s"));
    EXPECT_FALSE(f.enabled("vexarin-auth-resend-code"));
    f.clock->advance(1s);
    EXPECT_EQ(f.text("vexarin-auth-resend-code"), QStringLiteral("Resend code in 59 s"));

    // Too short: the form refuses before any request.
    f.type("vexarin-auth-email-code", QStringLiteral("12"));
    f.click("vexarin-auth-submit");
    EXPECT_EQ(f.fieldError("vexarin-auth-email-code"), QStringLiteral("Enter all 6 digits."));
    EXPECT_EQ(f.requestsTo("verify-email/code"), 0);
    f.edit("vexarin-auth-email-code")->clear();

    // The sixth digit submits by itself.
    f.type("vexarin-auth-email-code", f.wrongCode());
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.requestsTo("verify-email/code"), 1);
    EXPECT_EQ(f.shownBanners(), QStringList {QStringLiteral("The code is incorrect. Attempts left: 1.")});
    EXPECT_TRUE(f.edit("vexarin-auth-email-code")->text().isEmpty());
    EXPECT_TRUE(f.enabled("vexarin-auth-email-code"));

    f.type("vexarin-auth-email-code", f.wrongCode());
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.shownBanners(), QStringList {QStringLiteral("The code is incorrect. Attempts left: 0.")});
    EXPECT_TRUE(f.screen->step()->locked());
    EXPECT_FALSE(f.enabled("vexarin-auth-email-code"));
    EXPECT_FALSE(f.enabled("vexarin-auth-submit"));

    f.clock->advance(58s);
    EXPECT_EQ(f.text("vexarin-auth-resend-code"), QStringLiteral("Resend code in 1 s"));
    f.clock->advance(1s);
    EXPECT_EQ(f.text("vexarin-auth-resend-code"), QStringLiteral("Resend code"));
    ASSERT_TRUE(f.enabled("vexarin-auth-resend-code"));
    f.click("vexarin-auth-resend-code");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.requestsTo("verify-email/send"), 1);
    EXPECT_EQ(f.shownBanners(), QStringList {QStringLiteral("We emailed you a new code.")});
    EXPECT_TRUE(f.enabled("vexarin-auth-email-code"));
    EXPECT_EQ(f.text("vexarin-auth-resend-code"), QStringLiteral("Resend code in 60 s"));

    // A pasted code with a dash and trailing text keeps its first six digits and submits once.
    const QString code = f.mailedCode();
    QGuiApplication::clipboard()->setText(code.left(3) + QStringLiteral("-") + code.mid(3) + QStringLiteral(" 77"));
    f.edit("vexarin-auth-email-code")->paste();
    ASSERT_TRUE(f.idle());
    spin(20ms);
    EXPECT_EQ(f.requestsTo("verify-email/code"), 3);
    EXPECT_EQ(f.bodyOf("verify-email/code")["verify_token"], json::str(*f.outcome->verifyToken));
    ASSERT_EQ(f.routed.size(), 1u);
    EXPECT_TRUE(f.routed[0]->as<VexarinAuthSigned>());
    EXPECT_TRUE(f.session.credential());
}

TEST(VexarinVerifyEmailScreenTest, AnExpiredTokenSendsNothingAndReturnsToSignInOnce)
{
    VerifyFixture f;
    f.signInAndOpen();
    ASSERT_EQ(f.outcome->expiresIn, 600s);
    f.clock->advance(600s);
    f.type("vexarin-auth-email-code", QStringLiteral("123456"));
    spin(20ms);
    EXPECT_EQ(f.requestsTo("verify-email/code"), 0);
    EXPECT_TRUE(f.backAtFirst());
    EXPECT_EQ(f.snackBar(), QStringLiteral("This confirmation step has expired. Please sign in again."));
}

TEST(VexarinVerifyEmailScreenTest, TheServiceEndsTheStep)
{
    struct Case {
        const char *why;
        std::function<void(VerifyFixture &)> script;
        QString message;
    };
    const QString expired = QStringLiteral("This confirmation step has expired. Please sign in again.");
    const QString confirmed = QStringLiteral("Your email address is already confirmed. Please sign in again.");
    const Case cases[] = {
        {"the verify token ran out at the service", [](VerifyFixture &f) { f.control->expireTokens(); }, expired},
        {"a 401", [](VerifyFixture &f) {
             f.service.queue("POST", "/api/vexarin/auth/verify-email/code",
                             devservice::ScriptedResponse::json(401, R"({"status":"unauthenticated"})"));
         }, expired},
        {"already verified", [](VerifyFixture &f) {
             f.service.queue("POST", "/api/vexarin/auth/verify-email/code",
                             devservice::ScriptedResponse::json(200, R"({"status":"already_verified"})"));
         }, confirmed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        VerifyFixture f;
        f.signInAndOpen();
        c.script(f);
        f.type("vexarin-auth-email-code", f.mailedCode());
        ASSERT_TRUE(lumaroq::test::spinUntil([&] { return f.backAtFirst(); }));
        EXPECT_EQ(f.snackBar(), c.message);
        EXPECT_TRUE(f.routed.empty());
        EXPECT_FALSE(f.session.credential());
    }
}

TEST(VexarinVerifyEmailScreenTest, ResendAnswers)
{
    VerifyFixture f;
    f.signInAndOpen();
    f.clock->advance(60s);
    f.service.queue("POST", "/api/vexarin/auth/verify-email/send",
                    devservice::ScriptedResponse::json(429, R"({"status":"throttled","data":{"retry_after":30}})"));
    f.click("vexarin-auth-resend-code");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.text("vexarin-auth-resend-code"), QStringLiteral("Resend code in 30 s"));
    EXPECT_EQ(f.shownBanners(), QStringList {QStringLiteral("Too many attempts. Try again in 30 seconds.")});

    f.clock->advance(30s);
    f.service.queue("POST", "/api/vexarin/auth/verify-email/send",
                    devservice::ScriptedResponse::json(429, R"({"status":"throttled"})"));
    f.click("vexarin-auth-resend-code");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.text("vexarin-auth-resend-code"), QStringLiteral("Resend code in 60 s"));

    // The service moves the verification to a mailed link: the same page goes on as the link view.
    f.clock->advance(60s);
    f.service.queue("POST", "/api/vexarin/auth/verify-email/send",
                    devservice::ScriptedResponse::json(200, R"({"status":"sent","data":{"verification":"link"}})"));
    f.click("vexarin-auth-resend-code");
    ASSERT_TRUE(f.idle());
    spin(10ms);
    ASSERT_TRUE(f.screen->linkMode());
    EXPECT_TRUE(f.shown("vexarin-auth-verify-link"));
    EXPECT_EQ(f.find("vexarin-auth-email-code"), nullptr);
    EXPECT_TRUE(f.shownBanners().contains(
        QStringLiteral("If this address still needs it, a new verification email is on its way.")));
    EXPECT_EQ(f.text("vexarin-auth-resend-verification"), QStringLiteral("Resend in 60 s"));
    EXPECT_FALSE(f.enabled("vexarin-auth-resend-verification"));
}

TEST(VexarinVerifyEmailScreenTest, LinkModeResendsAfterTheCooldownAndGoesBack)
{
    VerifyFixture f(unverifiedAda("link"));
    f.signInAndOpen();
    ASSERT_TRUE(f.screen->linkMode());
    EXPECT_TRUE(f.shownBanners().contains(QStringLiteral(
        "We emailed a link to ada@example.org to set your password and confirm your email address. Open it, then sign in.")));
    EXPECT_FALSE(f.shown("vexarin-auth-verify-email")) << "the address of the sign-in is known";
    EXPECT_EQ(f.text("vexarin-auth-resend-verification"), QStringLiteral("Resend verification email"));

    f.click("vexarin-auth-resend-verification");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.bodyOf("resend-verification")["email"], "ada@example.org");
    EXPECT_TRUE(f.logMentions("verify-email/confirm?token="));
    EXPECT_EQ(f.text("vexarin-auth-resend-verification"), QStringLiteral("Resend in 60 s"));
    EXPECT_FALSE(f.enabled("vexarin-auth-resend-verification"));
    f.clock->advance(60s);
    EXPECT_TRUE(f.enabled("vexarin-auth-resend-verification"));

    f.click("vexarin-auth-verify-back");
    EXPECT_TRUE(f.backAtFirst());
}

TEST(VexarinVerifyEmailScreenTest, AMaskedAddressAsksForTheAddressToResendTo)
{
    VerifyFixture f;
    VexarinAuthVerifyEmail masked;
    masked.status = QStringLiteral("verify_email");
    masked.email = QStringLiteral("a***@example.org");
    masked.mode = QStringLiteral("code"); // without a verify token: the link view
    f.openFor(vexarinOutcome(masked));
    ASSERT_TRUE(f.screen->linkMode());
    EXPECT_TRUE(f.shownBanners().first().contains(QStringLiteral("a***@example.org")));
    ASSERT_TRUE(f.shown("vexarin-auth-verify-email"));

    f.click("vexarin-auth-resend-verification");
    EXPECT_EQ(f.fieldError("vexarin-auth-verify-email"), QStringLiteral("Required"));
    EXPECT_EQ(f.requestsTo("resend-verification"), 0);

    // A failure without retry-after leaves the button usable at once.
    f.type("vexarin-auth-verify-email", QStringLiteral("ada@example.org"));
    f.service.queue("POST", "/api/vexarin/auth/resend-verification",
                    devservice::ScriptedResponse::json(503, R"({"status":"unavailable"})"));
    f.click("vexarin-auth-resend-verification");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.requestsTo("resend-verification"), 1);
    EXPECT_TRUE(f.shownBanners().contains(
        QStringLiteral("Vexarin Accounts cannot be reached right now. Please try again in a few minutes.")));
    EXPECT_TRUE(f.enabled("vexarin-auth-resend-verification"));
}
