#include "vexarin_auth/tests/auth_ui_test_support.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"
#include "vexarin_auth/ui/vexarin_two_factor_screen.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolButton>

#include <gtest/gtest.h>

using lumaroq::test::spin;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<const VexarinAuthTwoFactorRequired> challengeOf(QStringList channels, std::optional<QString> destination,
                                                                std::optional<bool> canResend = std::nullopt)
{
    VexarinAuthTwoFactorRequired c;
    c.challengeToken = QStringLiteral("ch-1");
    c.channels = std::move(channels);
    c.destination = std::move(destination);
    c.canResendGiven = canResend;
    return vexarinOutcome(std::move(c));
}

// The two-factor page pushed above a first page, as the flow pushes it.
struct TwoFactorFixture : AuthUiFixture {
    VexarinNavigator *navigator = new VexarinNavigator(&host);
    VexarinTwoFactorScreen *screen = nullptr;

    explicit TwoFactorFixture(std::shared_ptr<const VexarinAuthTwoFactorRequired> challenge)
    {
        navigator->resize(host.size());
        navigator->push(new QWidget);
        screen = new VexarinTwoFactorScreen(*scope, std::move(challenge));
        navigator->push(screen);
        host.show();
        spin(10ms);
    }
    template<typename T = QWidget>
    T *find(const char *key) const { return findKey<T>(screen, key); }
    QLineEdit *code() const { return find<QLineEdit>("vexarin-auth-code"); }
    QString fieldError() const { return shownFieldError(screen, "vexarin-auth-code"); }
    void click(const char *key) const { QTest::mouseClick(find<QPushButton>(key), Qt::LeftButton); }
    bool shown(const char *key) const { return !find(key)->isHidden(); }
};

} // namespace

TEST(VexarinTwoFactorScreenTest, SubtitleAndResendFollowTheChallenge)
{
    struct Case {
        const char *why;
        QStringList channels;
        std::optional<QString> destination;
        std::optional<bool> canResend;
        const char *subtitle;
        bool resend;
    };
    const Case cases[] = {
        {"the app alone", {"totp"}, std::nullopt, std::nullopt, "Enter the 6-digit code from your authenticator app.", false},
        {"mailed to a named address", {"email"}, QStringLiteral("a***@example.org"), std::nullopt,
         "We sent a code to a***@example.org.", true},
        {"mailed, but the service says no resend", {"email"}, QStringLiteral("a***@example.org"), false,
         "We sent a code to a***@example.org.", false},
        {"sent without a destination", {"sms"}, std::nullopt, std::nullopt, "We sent you a code.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TwoFactorFixture f(challengeOf(c.channels, c.destination, c.canResend));
        EXPECT_EQ(f.screen->title(), QStringLiteral("Two-step verification"));
        EXPECT_EQ(f.screen->subtitle(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(f.shown("vexarin-auth-resend"), c.resend);
        EXPECT_FALSE(f.screen->backButton()->isHidden());
        EXPECT_TRUE(f.code()->hasFocus());
    }
}

TEST(VexarinTwoFactorScreenTest, CodeWithBlanksReachesTheServiceWithout)
{
    TwoFactorFixture f(challengeOf({"totp"}, std::nullopt));
    f.transport.respondJson(200, R"({"data":{"token":"tok","user":{"id":7}}})");
    QTest::keyClicks(f.code(), QStringLiteral("12x3 456"));
    EXPECT_EQ(f.code()->text(), QStringLiteral("123 456")) << "only digits and blanks are taken";
    QTest::keyClick(f.code(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !f.routed.empty(); }));
    EXPECT_TRUE(f.routed.front()->as<VexarinAuthSigned>());
    const Json body = f.sentBody(0);
    EXPECT_EQ(body["code"], "123456");
    EXPECT_EQ(body["challenge_token"], "ch-1");
}

// A pasted code keeps its digits whatever stands between them, as the e-mail code field does.
TEST(VexarinTwoFactorScreenTest, APastedCodeKeepsItsDigits)
{
    TwoFactorFixture f(challengeOf({"totp"}, std::nullopt));
    struct Case { const char *pasted; const char *shown; };
    const Case cases[] = {
        {"123-456", "123456"},
        {"123 456", "123 456"},
        {"Code: 987654.", " 987654"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        f.code()->clear();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        f.code()->setFocus();
        QTest::keySequence(f.code(), QKeySequence::Paste);
        EXPECT_EQ(f.code()->text(), QString::fromLatin1(c.shown));
    }
}

// A quick double Enter sends the code once and hands its answer on once.
TEST(VexarinTwoFactorScreenTest, EnterWhileBusySendsNothingMore)
{
    TwoFactorFixture f(challengeOf({"totp"}, std::nullopt));
    // The first answer is held until the second Enter has been pressed; a second code would have its own.
    const auto answer = f.transport.respondJsonWhenOpened(200, R"({"status":"terms_required","data":{"continue_token":"ct"}})");
    f.transport.respondJson(200, R"({"status":"terms_required","data":{"continue_token":"ct"}})");
    QTest::keyClicks(f.code(), QStringLiteral("123456"));
    QTest::keyClick(f.code(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return f.transport.requests().size() == 1u; }));
    QTest::keyClick(f.code(), Qt::Key_Return);
    answer.complete();
    ASSERT_TRUE(spinUntil([&] { return !f.routed.empty(); }));
    spin(250ms);
    EXPECT_EQ(f.transport.requests().size(), 1u);
    EXPECT_EQ(f.routed.size(), 1u);
}

TEST(VexarinTwoFactorScreenTest, FailureEmptiesTheFieldAndReplacesTheResentNotice)
{
    TwoFactorFixture f(challengeOf({"email"}, QStringLiteral("a***@example.org")));
    f.click("vexarin-auth-submit");
    EXPECT_EQ(f.fieldError(), QStringLiteral("Required"));
    EXPECT_TRUE(f.transport.requests().empty());

    f.transport.respondJson(200, R"({"status":"ok","data":{}})");
    f.click("vexarin-auth-resend");
    ASSERT_TRUE(spinUntil([&] { return !f.screen->banner()->isHidden(); }));
    EXPECT_EQ(f.screen->banner()->text(), QStringLiteral("A new code is on its way."));
    EXPECT_FALSE(f.screen->banner()->isError());
    EXPECT_TRUE(f.sentBody(0)["resend"].get<bool>());

    f.transport.respondJson(422, R"({"status":"invalid_code","data":{"attempts_left":2},
                                     "errors":{"code":["That code is wrong."]}})");
    QTest::keyClicks(f.code(), QStringLiteral("111111"));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(spinUntil([&] { return f.screen->banner()->isError(); }));
    EXPECT_EQ(f.screen->banner()->text(), QStringLiteral("The code is incorrect. Attempts left: 2."));
    EXPECT_EQ(f.fieldError(), QStringLiteral("That code is wrong."));
    EXPECT_EQ(f.code()->text(), QString());
    EXPECT_TRUE(f.routed.empty());
}

TEST(VexarinTwoFactorScreenTest, RecoveryModeTrimsAndSwitchingBackClearsEverything)
{
    TwoFactorFixture f(challengeOf({"email"}, std::nullopt));
    f.transport.respondJson(422, R"({"status":"invalid_code","errors":{"recovery_code":["Unknown code."]}})");
    f.click("vexarin-auth-recovery-toggle");
    EXPECT_TRUE(f.screen->recoveryMode());
    EXPECT_EQ(f.screen->subtitle(),
              QStringLiteral("Enter one of the recovery codes you saved when you turned on two-step verification."));
    EXPECT_FALSE(f.shown("vexarin-auth-resend"));
    EXPECT_EQ(f.find<QPushButton>("vexarin-auth-recovery-toggle")->text(), QStringLiteral("Use a verification code"));
    QTest::keyClicks(f.code(), QStringLiteral("  rc-1 abc "));
    EXPECT_EQ(f.code()->text(), QStringLiteral("  rc-1 abc ")) << "a recovery code takes any character";
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(spinUntil([&] { return !f.screen->banner()->isHidden(); }));
    EXPECT_EQ(f.sentBody(0)["recovery_code"], "rc-1 abc");
    EXPECT_EQ(f.fieldError(), QStringLiteral("Unknown code."));

    f.click("vexarin-auth-recovery-toggle");
    EXPECT_FALSE(f.screen->recoveryMode());
    EXPECT_TRUE(f.screen->banner()->isHidden());
    EXPECT_EQ(f.fieldError(), QString());
    EXPECT_TRUE(f.shown("vexarin-auth-resend"));
}

TEST(VexarinTwoFactorScreenTest, BusyDisablesEveryAction)
{
    TwoFactorFixture f(challengeOf({"email"}, std::nullopt));
    const auto answer = f.transport.respondJsonWhenOpened(200, R"({"status":"terms_required","data":{"continue_token":"ct"}})");
    QTest::keyClicks(f.code(), QStringLiteral("123456"));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(spinUntil([&] { return f.find<VexarinSubmitButton>("vexarin-auth-submit")->busy(); }));
    EXPECT_FALSE(f.find<QPushButton>("vexarin-auth-resend")->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>("vexarin-auth-recovery-toggle")->isEnabled());
    answer.complete();
    ASSERT_TRUE(spinUntil([&] { return !f.routed.empty(); }));
    EXPECT_TRUE(f.routed.front()->as<VexarinAuthTermsRequired>());
}
