#include "vexarin_auth/tests/auth_screen_fixture.h"
#include "vexarin_auth/ui/vexarin_set_password_sheet.h"

#include "vexarin_kit/ui/vexarin_sheet.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using lumaroq::test::spin;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

namespace {

devservice::AccountConfig withAccounts()
{
    devservice::AccountConfig config;
    config.accounts.push_back({.email = "ada@example.org", .password = "correct horse", .name = "Ada"});
    // Made with Google: no password.
    config.accounts.push_back({.email = "bob@example.org", .password = "", .name = "Bob"});
    return config;
}

struct SheetFixture : ScreenFixture {
    SheetFixture() : ScreenFixture(withAccounts()) {}

    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    // Shared, as the result is: a sheet of an earlier fixture completes after that fixture is gone.
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);
    QCoro::Task<> running;

    static QCoro::Task<> keep(QCoro::Task<bool> sheet, std::shared_ptr<std::optional<bool>> result)
    {
        *result = co_await std::move(sheet);
    }
    static QCoro::Task<> keepVoid(QCoro::Task<> sheet, std::shared_ptr<bool> closed)
    {
        co_await std::move(sheet);
        *closed = true;
    }
    void openSet(std::optional<bool> hasPassword)
    {
        QCoro::Task<bool> sheet = showVexarinSetPasswordSheet(first, *controller, hasPassword);
        running = keep(std::move(sheet), result);
        spin(20ms);
    }
    void openPasswordless(std::optional<QString> email)
    {
        QCoro::Task<> sheet = showVexarinPasswordlessSheet(first, *controller, std::move(email));
        running = keepVoid(std::move(sheet), closed);
        spin(20ms);
    }
    VexarinSetPasswordSheet *sheet() const { return find<VexarinSetPasswordSheet>("vexarin-auth-set-password"); }
    QString title() const { return find<QLabel>("vexarin-auth-set-password-title")->text(); }
};

} // namespace

TEST(VexarinSetPasswordSheetTest, AChangeRefusedWith401RefreshesOnceAndSaves)
{
    SheetFixture f;
    f.signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    const VexarinCredentialPtr before = f.session.credential();
    f.openSet(true);
    ASSERT_TRUE(f.sheet());
    EXPECT_EQ(f.sheet()->mode(), VexarinSetPasswordSheet::Mode::change);
    EXPECT_EQ(f.title(), QStringLiteral("Change password"));
    EXPECT_FALSE(f.find("vexarin-auth-send-set-password-link")) << "no link in change mode";

    f.click("vexarin-auth-submit");
    EXPECT_EQ(f.fieldError("vexarin-auth-current-password"), QStringLiteral("Required"));
    EXPECT_EQ(f.requestsTo("password"), 0);

    // A wrong current password comes back under its field.
    f.type("vexarin-auth-current-password", QStringLiteral("   "));
    f.type("vexarin-auth-password", QStringLiteral("new secret 1"));
    f.type("vexarin-auth-password-confirm", QStringLiteral("new secret 1"));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.requestsTo("password"), 1) << "a current password of blanks is a password";
    EXPECT_EQ(f.fieldError("vexarin-auth-current-password"), QStringLiteral("The current password is wrong."));
    EXPECT_FALSE(f.result->has_value());

    f.edit("vexarin-auth-current-password")->setText(QStringLiteral("correct horse"));
    f.service.clearRequests();
    f.service.queue("POST", "/api/vexarin/auth/password",
                    devservice::ScriptedResponse::json(401, R"({"status":"unauthenticated"})"));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(spinUntil([&] { return f.result->has_value(); }));
    EXPECT_EQ(*f.result, true);
    std::vector<std::string> paths;
    for (const auto &r : f.service.requests())
        paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string> {"/api/vexarin/auth/password", "/api/vexarin/auth/refresh",
                                                "/api/vexarin/auth/password"}));
    EXPECT_NE(f.session.credential(), before) << "the refreshed credential is kept";
    EXPECT_TRUE(f.session.credential());
    const auto signedIn = lumaroq::test::await(f.controller->signIn(QStringLiteral("ada@example.org"),
                                                                     QStringLiteral("new secret 1")));
    EXPECT_TRUE(signedIn->as<VexarinAuthSigned>());
}

TEST(VexarinSetPasswordSheetTest, SetModeMailsALinkOnceAndStillSaves)
{
    SheetFixture f;
    f.signInWithoutPassword("bob@example.org");
    f.openSet(std::nullopt);
    EXPECT_EQ(f.sheet()->mode(), VexarinSetPasswordSheet::Mode::set);
    EXPECT_EQ(f.title(), QStringLiteral("Set a password"));
    EXPECT_FALSE(f.find("vexarin-auth-current-password"));

    f.click("vexarin-auth-send-set-password-link");
    ASSERT_TRUE(f.idle());
    EXPECT_TRUE(f.logMentions("mail to bob@example.org: set your password with vexarin-ai://reset?token="));
    EXPECT_TRUE(f.banners(f.sheet()).contains(QStringLiteral("Check your inbox for a link to set your password.")));
    EXPECT_FALSE(f.enabled("vexarin-auth-send-set-password-link"));

    // The service's weak-password refusal shows under the new password only, and clears the notice.
    f.type("vexarin-auth-password", QStringLiteral("long enough"));
    f.type("vexarin-auth-password-confirm", QStringLiteral("long enough"));
    f.service.queue("POST", "/api/vexarin/auth/password",
                    devservice::ScriptedResponse::json(422, R"({"status":"weak_password","message":"Too weak."})"));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(f.idle());
    EXPECT_TRUE(f.banners(f.sheet()).isEmpty());
    EXPECT_EQ(f.fieldError("vexarin-auth-password"), QStringLiteral("Too weak."));
    EXPECT_TRUE(f.enabled("vexarin-auth-send-set-password-link"));

    f.click("vexarin-auth-submit");
    ASSERT_TRUE(spinUntil([&] { return f.result->has_value(); }));
    EXPECT_EQ(*f.result, true);
    EXPECT_FALSE(f.bodyOf("password").contains("current_password"));
}

TEST(VexarinSetPasswordSheetTest, TheSheetGrowsWithABannerInsteadOfScrolling)
{
    SheetFixture f;
    f.signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    f.openSet(true);
    ASSERT_TRUE(f.sheet());
    QScrollArea *scroll = nullptr;
    for (QWidget *w = f.sheet(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    ASSERT_TRUE(scroll);
    auto *panel = scroll->parentWidget();
    ASSERT_TRUE(panel);
    const int before = panel->height();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the empty form fits";

    f.type("vexarin-auth-current-password", QStringLiteral("not it"));
    f.type("vexarin-auth-password", QStringLiteral("new secret 1"));
    f.type("vexarin-auth-password-confirm", QStringLiteral("new secret 1"));
    f.click("vexarin-auth-submit");
    ASSERT_TRUE(f.idle());
    ASSERT_FALSE(f.banners(f.sheet()).isEmpty());
    EXPECT_TRUE(spinUntil([&] { return panel->height() > before && scroll->verticalScrollBar()->maximum() == 0; }))
        << panel->height() << " " << scroll->verticalScrollBar()->maximum();
    EXPECT_LE(panel->geometry().bottom(), panel->parentWidget()->height()) << "and stays inside the window";
}

TEST(VexarinSetPasswordSheetTest, EnterWhileSavingSendsNothingMore)
{
    SheetFixture f;
    f.signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    f.openSet(true);
    ASSERT_TRUE(f.sheet());
    f.type("vexarin-auth-current-password", QStringLiteral("not it"));
    f.type("vexarin-auth-password", QStringLiteral("new secret 1"));
    f.type("vexarin-auth-password-confirm", QStringLiteral("new secret 1"));
    auto slow = devservice::ScriptedResponse::json(
        422, R"({"status":"validation","errors":{"current_password":["The current password is wrong."]}})");
    slow.delay = 200ms;
    f.service.queue("POST", "/api/vexarin/auth/password", std::move(slow));
    QTest::keyClick(f.edit("vexarin-auth-password-confirm"), Qt::Key_Return);
    QTest::keyClick(f.edit("vexarin-auth-password-confirm"), Qt::Key_Return);
    ASSERT_TRUE(f.idle());
    spin(50ms);
    EXPECT_EQ(f.requestsTo("password"), 1);
    EXPECT_EQ(f.fieldError("vexarin-auth-current-password"), QStringLiteral("The current password is wrong."));
}

TEST(VexarinSetPasswordSheetTest, DismissingGivesFalse)
{
    SheetFixture f;
    f.signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    f.openSet(true);
    auto *sheet = f.window.findChild<VexarinSheet *>(QStringLiteral("vexarin-auth-password-sheet"));
    ASSERT_TRUE(sheet);
    sheet->dismiss();
    ASSERT_TRUE(spinUntil([&] { return f.result->has_value(); }));
    EXPECT_EQ(*f.result, false);
}

TEST(VexarinSetPasswordSheetTest, PasswordlessAsksForAnAddressThatCanReceiveTheLink)
{
    struct Case {
        const char *why;
        std::optional<QString> email;
        bool asks;
    };
    const Case cases[] = {
        {"a known address", QStringLiteral(" bob@example.org "), false},
        {"no address", std::nullopt, true},
        {"a masked address", QStringLiteral("b***@example.org"), true},
        {"not an address", QStringLiteral("bob"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SheetFixture f;
        f.openPasswordless(c.email);
        ASSERT_TRUE(f.sheet());
        EXPECT_EQ(f.title(), QStringLiteral("This account has no password"));
        EXPECT_EQ(f.shown("vexarin-auth-passwordless-email"), c.asks);
        if (c.asks) {
            f.click("vexarin-auth-send-set-password-link");
            EXPECT_EQ(f.fieldError("vexarin-auth-passwordless-email"), QStringLiteral("Required"));
            EXPECT_EQ(f.requestsTo("forgot"), 0);
            f.type("vexarin-auth-passwordless-email", QStringLiteral("bob@example.org"));
            // The error line has grown the sheet: let it settle where the user would see it.
            spin(20ms);
        }
        f.click("vexarin-auth-send-set-password-link");
        ASSERT_TRUE(f.idle());
        EXPECT_EQ(f.bodyOf("forgot")["email"], "bob@example.org");
        EXPECT_TRUE(f.logMentions("mail to bob@example.org: set your password"));
        EXPECT_TRUE(f.banners(f.sheet()).contains(QStringLiteral("Check your inbox for a link to set your password.")));
        EXPECT_FALSE(f.shown("vexarin-auth-passwordless-email"));
        EXPECT_FALSE(f.enabled("vexarin-auth-send-set-password-link"));
        EXPECT_FALSE(*f.closed) << "the sheet stays open after the link is sent";
    }
}
