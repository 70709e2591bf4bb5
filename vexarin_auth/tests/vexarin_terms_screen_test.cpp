#include "vexarin_auth/tests/auth_screen_fixture.h"
#include "vexarin_auth/ui/vexarin_terms_screen.h"

#include <gtest/gtest.h>

using lumaroq::test::spin;
using namespace std::chrono_literals;

namespace {

devservice::AccountConfig newToLumaroq()
{
    devservice::AccountConfig config;
    config.productName = "Lumaroq";
    config.termsUrl = "https://vexarin.example/lumaroq/terms";
    config.privacyUrl = "https://vexarin.example/lumaroq/privacy";
    config.accounts.push_back({.email = "ada@example.org", .password = "correct horse", .name = "Ada",
                               .termsAccepted = false});
    return config;
}

struct TermsFixture : ScreenFixture {
    TermsFixture() : ScreenFixture(newToLumaroq()) {}

    std::shared_ptr<const VexarinAuthTermsRequired> outcome;
    VexarinTermsScreen *screen = nullptr;

    void signInAndOpen()
    {
        const auto answer = lumaroq::test::await(controller->signIn(QStringLiteral("ada@example.org"),
                                                                     QStringLiteral("correct horse")));
        outcome = std::dynamic_pointer_cast<const VexarinAuthTermsRequired>(answer);
        ASSERT_TRUE(outcome) << answer->toString().toStdString();
        screen = open(new VexarinTermsScreen(*scope, outcome));
    }
    VexarinTermsScreen *openWith(VexarinAuthTermsRequired terms)
    {
        screen = open(new VexarinTermsScreen(*scope, vexarinOutcome(std::move(terms))));
        return screen;
    }
};

} // namespace

TEST(VexarinTermsScreenTest, AcceptingSignsInAndHandsTheAnswerOn)
{
    TermsFixture f;
    f.signInAndOpen();
    EXPECT_EQ(f.screen->title(), QStringLiteral("First time using Lumaroq"));
    EXPECT_EQ(f.screen->subtitle(),
              QStringLiteral("Your Vexarin account is ready. To continue, accept the terms of Lumaroq."));
    EXPECT_FALSE(f.shown("vexarin-auth-terms-products"));
    f.find<QAbstractButton>("vexarin-auth-terms-link")->click();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], QUrl(QStringLiteral("https://vexarin.example/lumaroq/terms")));

    f.click("vexarin-auth-accept");
    ASSERT_TRUE(f.idle());
    spin(10ms);
    EXPECT_EQ(f.bodyOf("accept-terms")["continue_token"], json::str(f.outcome->continueToken));
    ASSERT_EQ(f.routed.size(), 1u);
    EXPECT_TRUE(f.routed[0]->as<VexarinAuthSigned>());
    EXPECT_TRUE(f.session.credential());
    EXPECT_TRUE(f.banners(f.screen).isEmpty());
}

TEST(VexarinTermsScreenTest, DecliningPopsThePageAndSignsNobodyIn)
{
    TermsFixture f;
    f.signInAndOpen();
    f.click("vexarin-auth-terms-cancel");
    spin(10ms);
    EXPECT_TRUE(f.backAtFirst());
    EXPECT_EQ(f.requestsTo("accept-terms"), 0);
    EXPECT_FALSE(f.session.credential());
    EXPECT_TRUE(f.routed.empty());
}

TEST(VexarinTermsScreenTest, FailuresLeaveTheActionsButAnExpiredTokenOnlyTheWayBack)
{
    TermsFixture f;
    f.signInAndOpen();
    f.service.queue("POST", "/api/vexarin/auth/accept-terms",
                    devservice::ScriptedResponse::json(503, R"({"status":"unavailable"})"));
    f.click("vexarin-auth-accept");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.banners(f.screen), QStringList {QStringLiteral(
        "Vexarin Accounts cannot be reached right now. Please try again in a few minutes.")});
    EXPECT_TRUE(f.shown("vexarin-auth-accept"));
    EXPECT_TRUE(f.enabled("vexarin-auth-accept"));

    // A used continue token is refused as expired.
    f.service.queue("POST", "/api/vexarin/auth/accept-terms",
                    devservice::ScriptedResponse::json(410, R"({"status":"expired"})"));
    f.click("vexarin-auth-accept");
    ASSERT_TRUE(f.idle());
    EXPECT_EQ(f.banners(f.screen), QStringList {QStringLiteral("This step has expired. Please start again.")});
    EXPECT_FALSE(f.shown("vexarin-auth-accept"));
    EXPECT_FALSE(f.shown("vexarin-auth-terms-cancel"));
    f.click("vexarin-auth-terms-back");
    EXPECT_TRUE(f.backAtFirst());
}

TEST(VexarinTermsScreenTest, ProductsAndLinks)
{
    TermsFixture f;
    VexarinAuthTermsRequired terms;
    terms.continueToken = QStringLiteral("c-1");
    terms.otherProducts = {QStringLiteral("Vexarin Studio"), QStringLiteral("Vexarin Notes")};
    terms.termsUrl = QStringLiteral("file:///etc/passwd");
    terms.privacyUrl = QStringLiteral("vexarin-ai://reset?token=x");
    f.openWith(terms);
    EXPECT_EQ(f.screen->title(), QStringLiteral("First time using Lumaroq")) << "the scope's product name";
    ASSERT_TRUE(f.shown("vexarin-auth-terms-products"));
    QStringList chips;
    for (auto *chip : f.screen->findChildren<QLabel *>(QStringLiteral("vexarin-auth-terms-product")))
        chips << chip->text();
    EXPECT_EQ(chips, (QStringList {QStringLiteral("Vexarin Studio"), QStringLiteral("Vexarin Notes")}));
    // Addresses that are not http or https are shown as text that cannot be activated.
    EXPECT_FALSE(qobject_cast<QAbstractButton *>(f.find("vexarin-auth-terms-link")));
    EXPECT_FALSE(qobject_cast<QAbstractButton *>(f.find("vexarin-auth-privacy-link")));
    EXPECT_TRUE(f.shown("vexarin-auth-terms-link"));

    // Without addresses in the answer, those of the loaded configuration are used.
    TermsFixture g;
    VexarinAuthTermsRequired bare;
    bare.continueToken = QStringLiteral("c-2");
    g.openWith(bare);
    EXPECT_FALSE(g.shown("vexarin-auth-legal-links")) << "no addresses anywhere yet";
    lumaroq::test::await(g.controller->loadConfig());
    spin(10ms);
    ASSERT_TRUE(g.shown("vexarin-auth-privacy-link"));
    g.find<QAbstractButton>("vexarin-auth-privacy-link")->click();
    ASSERT_EQ(g.opened.size(), 1u);
    EXPECT_EQ(g.opened[0], QUrl(QStringLiteral("https://vexarin.example/lumaroq/privacy")));
}
