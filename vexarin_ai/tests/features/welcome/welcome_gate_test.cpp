#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/welcome/welcome_gate.h"
#include "vexarin_ai/features/welcome/welcome_screen.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq::test {

struct WelcomeGateTest : AppFixture {
    std::unique_ptr<SignedInScope> scope;
    std::unique_ptr<VexarinNavigator> navigator;
    WelcomeGate *gate = nullptr;
    int homes = 0;
    int connections = 0;
    bool toggleTookFocus = false;

    void start(const char *account)
    {
        signIn(account);
        scope = std::make_unique<SignedInScope>(*services);
        navigator = std::make_unique<VexarinNavigator>();
        gate = new WelcomeGate(*scope, WelcomeGate::Options {
                                           .home = [this](SignedInScope &, QWidget *parent) {
                                               ++homes;
                                               // The program's home: its sidebar's toggle first, then the composer.
                                               auto *home = new QWidget(parent);
                                               home->setObjectName(QStringLiteral("home"));
                                               auto *column = new QVBoxLayout(home);
                                               auto *toggle = new QToolButton(home);
                                               toggle->setObjectName(QStringLiteral("sidebar-collapse"));
                                               toggle->setFocusPolicy(Qt::StrongFocus);
                                               column->addWidget(toggle);
                                               auto *composer = new QPlainTextEdit(home);
                                               composer->setObjectName(QStringLiteral("composer-input"));
                                               column->addWidget(composer);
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

    // Space on the welcome's button of that key, reached as Tab reaches it.
    void pressByKeyboard(const char *key)
    {
        start("u3");
        QApplication::setActiveWindow(navigator.get());
        ASSERT_TRUE(spinUntil([&] { return button(key) && button(key)->isVisible(); }));
        button(key)->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button(key));
        QObject::connect(qApp, &QApplication::focusChanged, navigator.get(), [this](QWidget *, QWidget *now) {
            if (now && now->objectName() == QStringLiteral("sidebar-collapse"))
                toggleTookFocus = true;
        });
        QTest::keyClick(button(key), Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return gate->seen() == true; }));
        ASSERT_TRUE(settleEvents());
    }

    static std::string focused()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName().toStdString() : "(nothing)";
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
    EXPECT_TRUE(gate->findChild<QWidget *>(QStringLiteral("home")));
}

// By keyboard, either button leaves the focus in the home's composer, where a user who has seen the page starts; never
// on the sidebar's toggle, which follows the welcome in the window's focus chain, not even once the connections page
// opened over the home has closed.
TEST_F(WelcomeGateTest, AfterStartByKeyboardTheFocusIsInTheHomesComposer)
{
    pressByKeyboard("welcome-start");
    EXPECT_EQ(focused(), "composer-input");
    EXPECT_FALSE(toggleTookFocus) << "not even for a moment";
}

TEST_F(WelcomeGateTest, AfterConnectByKeyboardAndBackTheFocusIsInTheHomesComposer)
{
    pressByKeyboard("welcome-connect");
    ASSERT_TRUE(spinUntil([&] { return navigator->depth() == 2; }));
    EXPECT_FALSE(toggleTookFocus) << "not as the connections page opened";
    navigator->pop();
    ASSERT_TRUE(spinUntil([&] { return navigator->isCurrent(gate); }));
    ASSERT_TRUE(settleEvents());
    EXPECT_EQ(focused(), "composer-input") << "back from the connections page";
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
