#include "vexarin_auth/tests/auth_screen_fixture.h"
#include "vexarin_auth/ui/vexarin_delete_account_screen.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using lumaroq::test::spin;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

namespace {

devservice::AccountConfig withAccounts(bool byLink = false)
{
    devservice::AccountConfig config;
    config.deletionByLink = byLink;
    config.accounts.push_back({.email = "ada@example.org", .password = "correct horse", .name = "Ada"});
    config.accounts.push_back({.email = "bob@example.org", .password = "", .name = "Bob"});
    return config;
}

struct DeleteFixture : ScreenFixture {
    explicit DeleteFixture(bool byLink = false) : ScreenFixture(withAccounts(byLink)) {}

    int deletedCalls = 0;
    VexarinDeleteAccountScreen *screen = nullptr;

    void openDelete(bool hasPassword)
    {
        screen = open(new VexarinDeleteAccountScreen(*controller, QStringLiteral("Lumaroq"), VexarinDeleteScope::product,
                                                     {}, {}, {}, hasPassword, [this] { ++deletedCalls; }));
    }
    void tick(bool on) const { find<QCheckBox>("vexarin-auth-delete-confirm")->setChecked(on); }
};

} // namespace

TEST(VexarinDeleteAccountScreenTest, WithAPasswordAWrongOneStaysOnTheFormAndTheRightOneDeletes)
{
    DeleteFixture f;
    f.signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    f.openDelete(true);
    EXPECT_EQ(f.find<QLabel>("vexarin-auth-delete-title")->text(), QStringLiteral("Delete account"));
    EXPECT_EQ(f.find<QLabel>("vexarin-auth-delete-body")->text(),
              QStringLiteral("This deletes your Lumaroq account and its data. Your Vexarin account and your other "
                             "Vexarin apps are not affected."));
    EXPECT_TRUE(f.shown("vexarin-auth-delete-password-hint"));
    EXPECT_FALSE(f.enabled("vexarin-auth-delete")) << "until the box is ticked";
    f.tick(true);
    EXPECT_TRUE(f.enabled("vexarin-auth-delete"));
    f.tick(false);
    EXPECT_FALSE(f.enabled("vexarin-auth-delete"));
    f.tick(true);

    f.click("vexarin-auth-delete");
    EXPECT_EQ(f.fieldError("vexarin-auth-password"), QStringLiteral("Required"));
    EXPECT_EQ(f.requestsTo("delete-account"), 0);

    f.type("vexarin-auth-password", QStringLiteral("wrong"));
    f.click("vexarin-auth-delete");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.banners(f.screen), QStringList {QStringLiteral("Email or password is incorrect.")});
    EXPECT_EQ(f.fieldError("vexarin-auth-password"), QStringLiteral("The password is wrong."));
    EXPECT_TRUE(f.edit("vexarin-auth-password")->text().isEmpty());
    EXPECT_TRUE(f.session.credential());
    EXPECT_EQ(f.deletedCalls, 0);

    f.type("vexarin-auth-password", QStringLiteral("correct horse"));
    f.click("vexarin-auth-delete");
    ASSERT_TRUE(spinUntil([&] { return f.screen->done(); }));
    EXPECT_EQ(f.bodyOf("delete-account")["password"], "wrong") << "the first attempt";
    EXPECT_FALSE(f.control->hasAccount("ada@example.org"));
    EXPECT_FALSE(f.session.credential());
    EXPECT_EQ(f.banners(f.screen), QStringList {QStringLiteral("Your account has been deleted.")});
    EXPECT_FALSE(f.shown("vexarin-auth-delete"));
    spin(20ms);
    EXPECT_EQ(f.deletedCalls, 1);
}

TEST(VexarinDeleteAccountScreenTest, WithoutAPasswordNothingAsksForOneAndNoneIsSent)
{
    DeleteFixture f;
    f.signInWithoutPassword("bob@example.org");
    f.openDelete(false);
    EXPECT_FALSE(f.find("vexarin-auth-password"));
    EXPECT_FALSE(f.find("vexarin-auth-delete-password-hint"));
    f.tick(true);
    f.click("vexarin-auth-delete");
    ASSERT_TRUE(spinUntil([&] { return f.screen->done(); }));
    // The first request to delete-account is the one the page sent.
    Json sent;
    for (const auto &r : f.service.requests()) {
        if (r.path == "/api/vexarin/auth/delete-account")
            sent = Json::parse(r.body);
    }
    EXPECT_EQ(sent, Json::parse(R"({"confirm":true})"));
    EXPECT_FALSE(f.control->hasAccount("bob@example.org"));
    EXPECT_EQ(f.deletedCalls, 1);
}

TEST(VexarinDeleteAccountScreenTest, AMailedLinkKeepsTheSessionAndCallsNothing)
{
    DeleteFixture f(true);
    f.signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    f.openDelete(true);
    f.tick(true);
    f.type("vexarin-auth-password", QStringLiteral("correct horse"));
    f.click("vexarin-auth-delete");
    ASSERT_TRUE(f.idle());
    EXPECT_TRUE(f.screen->linkSent());
    EXPECT_EQ(f.banners(f.screen),
              QStringList {QStringLiteral("We e-mailed you a confirmation link. Open it to delete your account.")});
    EXPECT_FALSE(f.shown("vexarin-auth-delete"));
    EXPECT_TRUE(f.session.credential());
    EXPECT_TRUE(f.control->hasAccount("ada@example.org"));
    EXPECT_TRUE(f.logMentions("delete-account/confirm?token="));
    EXPECT_EQ(f.deletedCalls, 0);
}

TEST(VexarinDeleteAccountScreenTest, TheCallbackRunsOnceEvenWhenTheSignOutTakesThePageAway)
{
    DeleteFixture f;
    f.signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    f.openDelete(true);
    QPointer<VexarinDeleteAccountScreen> page(f.screen);
    // As the program's gate does: a signed-out session takes the signed-in pages down at once.
    QObject::connect(&f.session, &VexarinSession::changed, page, [&] {
        if (!f.session.credential())
            delete page.data();
    });
    f.tick(true);
    f.type("vexarin-auth-password", QStringLiteral("correct horse"));
    f.click("vexarin-auth-delete");
    ASSERT_TRUE(spinUntil([&] { return f.deletedCalls > 0; }));
    spin(50ms);
    EXPECT_FALSE(page);
    EXPECT_EQ(f.deletedCalls, 1);
    EXPECT_FALSE(f.control->hasAccount("ada@example.org"));
}
