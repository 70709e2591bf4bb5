#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/welcome/welcome_gate.h"
#include "vexarin_ai/features/welcome/welcome_screen.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace lumaroq::test {

struct WelcomeGateTest : AppFixture {
    std::unique_ptr<SignedInScope> scope;
    std::unique_ptr<VexarinNavigator> navigator;
    WelcomeGate *gate = nullptr;
    int homes = 0;
    int connections = 0;

    void start(const char *account)
    {
        signIn(account);
        scope = std::make_unique<SignedInScope>(*services);
        navigator = std::make_unique<VexarinNavigator>();
        gate = new WelcomeGate(*scope, WelcomeGate::Options {
                                           .home = [this](SignedInScope &, QWidget *parent) {
                                               ++homes;
                                               auto *home = new QLabel(QStringLiteral("home"), parent);
                                               home->setObjectName(QStringLiteral("home"));
                                               return home;
                                           },
                                           .connections = [this](SignedInScope &) {
                                               ++connections;
                                               return new QLabel(QStringLiteral("connections"));
                                           },
                                       });
        navigator->push(gate);
        navigator->resize(800, 700);
        navigator->show();
    }

    void TearDown() override
    {
        navigator.reset();
        scope.reset();
        AppFixture::TearDown();
    }

    QPushButton *button(const char *key) const { return gate->findChild<QPushButton *>(QString::fromLatin1(key)); }
    QString key(const char *account) const { return AppServices::welcomeKey(QString::fromLatin1(account)); }
};

TEST_F(WelcomeGateTest, ShowsTheHomeWhenSeenAndTheWelcomeWhenNot)
{
    storage->put(key("u1"), QStringLiteral("1"));
    // A store that answers at once would leave no time to see the gate reading.
    storage->setDelay(InMemorySecureStorage::Operation::read, std::chrono::milliseconds(30));
    start("u1");
    EXPECT_FALSE(gate->seen()) << "reading";
    ASSERT_TRUE(spinUntil([&] { return gate->seen().has_value(); }));
    EXPECT_EQ(gate->seen(), true);
    EXPECT_EQ(homes, 1);
    EXPECT_FALSE(gate->findChild<WelcomeScreen *>());
}

TEST_F(WelcomeGateTest, StartTwiceWritesTwiceAndShowsTheHomeOnce)
{
    storage->put(key("u1"), QStringLiteral("true"));
    start("u1");
    ASSERT_TRUE(spinUntil([&] { return gate->seen().has_value(); }));
    EXPECT_EQ(gate->seen(), false);
    ASSERT_TRUE(button("welcome-start"));
    const int writes = storage->calls(InMemorySecureStorage::Operation::write);
    QTest::mouseClick(button("welcome-start"), Qt::LeftButton);
    QTest::mouseClick(button("welcome-start"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] {
        return gate->seen() == true && storage->calls(InMemorySecureStorage::Operation::write) >= writes + 2;
    }));
    ASSERT_TRUE(settleEvents());
    EXPECT_EQ(storage->calls(InMemorySecureStorage::Operation::write), writes + 2);
    EXPECT_EQ(storage->entries().value(key("u1")), QStringLiteral("1"));
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(WelcomeGateTest, ConnectShowsTheHomeThenTheConnectionsPageOverIt)
{
    start("u2");
    ASSERT_TRUE(spinUntil([&] { return button("welcome-connect") != nullptr; }));
    QTest::mouseClick(button("welcome-connect"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return navigator->depth() == 2; }));
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(connections, 1);
    navigator->pop();
    EXPECT_TRUE(spinUntil([&] { return navigator->isCurrent(gate); }));
    EXPECT_TRUE(gate->findChild<QLabel *>(QStringLiteral("home")));
}

TEST_F(WelcomeGateTest, TheBalanceShowsOnlyOnceKnownAndFollowsTheSummary)
{
    scriptMe(500, R"({"error":{"code":"server_error","message":"Down."}})");
    start("u1");
    ASSERT_TRUE(spinUntil([&] { return gate->findChild<WelcomeScreen *>() != nullptr; }));
    auto *balance = gate->findChild<QLabel *>(QStringLiteral("welcome-balance"));
    ASSERT_TRUE(balance);
    ASSERT_TRUE(spinUntil([&] { return scope->me().error() != nullptr; }));
    EXPECT_FALSE(balance->isVisibleTo(gate)) << "no \"€0.00\" after a failed refresh";

    scriptMe(200, R"({"user":{"name":"Ada"},"balance":{"available_eur":4.5}})");
    await(scope->me().refresh());
    EXPECT_TRUE(balance->isVisibleTo(gate));
    EXPECT_TRUE(balance->text().contains(QStringLiteral("4.50"))) << balance->text().toStdString();
}

TEST_F(WelcomeGateTest, AnAccountWithoutIdNeverSeesThePage)
{
    signIn(nullptr);
    scope = std::make_unique<SignedInScope>(*services);
    WelcomeGate gate(*scope, WelcomeGate::Options {
                                 .home = [](SignedInScope &, QWidget *parent) { return new QLabel(parent); },
                                 .connections = {},
                             });
    ASSERT_TRUE(spinUntil([&] { return gate.seen().has_value(); }));
    EXPECT_EQ(gate.seen(), true);
}

TEST_F(WelcomeGateTest, ASecondUserOnThisComputerSeesThePageAgain)
{
    storage->put(key("u1"), QStringLiteral("1"));
    start("u3");
    ASSERT_TRUE(spinUntil([&] { return gate->seen().has_value(); }));
    EXPECT_EQ(gate->seen(), false);
}

} // namespace lumaroq::test
