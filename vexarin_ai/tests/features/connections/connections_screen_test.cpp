#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/features/connections/connections_controller.h"
#include "vexarin_ai/features/connections/connections_screen.h"

#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "testing/shown_text.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

struct ConnectionsScreenTest : AppFixture {
    std::unique_ptr<QWidget> window;
    VexarinSnackBarHost *snacks = nullptr;
    std::unique_ptr<ConnectionDirectory> directory;
    ConnectionsScreen *screen = nullptr;

    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("u1");
        directory = std::make_unique<ConnectionDirectory>(services->api());
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        directory.reset();
        AppFixture::TearDown();
    }

    void open()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        screen = new ConnectionsScreen(*services, *directory, window.get(),
                                       AppLocalizations::forLocale(QLocale(QStringLiteral("en"))));
        layout->addWidget(screen);
        snacks = new VexarinSnackBarHost(window.get());
        window->resize(700, 900);
        window->show();
    }

    void scriptList(int status, std::string body, std::chrono::milliseconds delay = {})
    {
        auto response = devservice::ScriptedResponse::json(status, std::move(body));
        response.delay = delay;
        service.queue("GET", "/api/assistant/connections", std::move(response));
    }

    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return screen->findChild<T *>(key);
    }

    bool showsCards() const { return find("connection-card-mail") && find("connection-card-mail")->isVisible(); }

    size_t requestsTo(const std::string &method, const std::string &path) const
    {
        size_t n = 0;
        for (const auto &r : service.requests())
            n += r.method == method && r.path == path;
        return n;
    }
};

} // namespace

TEST_F(ConnectionsScreenTest, ShowsProgressThenTheCardsWithTheButtonsOfTheirStatus)
{
    scriptList(200, R"({"data":[]})", std::chrono::milliseconds(300));
    open();
    EXPECT_TRUE(find("connections-loading")->isVisible());
    ASSERT_TRUE(spinUntil([&] { return find<QLabel>("connections-empty") != nullptr; }));
    EXPECT_EQ(find<QLabel>("connections-empty")->text(), "No connections available.");

    QTest::mouseClick(find<QToolButton>("connections-refresh"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    struct Case { const char *server; const char *title; const char *status; const char *connect; bool disconnect; };
    const Case cases[] = {
        {"mail", "Mail", "Connected", nullptr, true},
        {"calendar", "Calendar", "Needs reconnecting", "Reconnect", true},
        {"drive", "Drive", "Not connected", "Connect", false},
        {"web", "Web pages", "Connected", "Reconnect", true},
        {"notes", "Notes", "Access removed", "Connect", false},
        {"sheets", "sheets", "Access removed", nullptr, false},
        {"crm", "Customers", "Not connected", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.server);
        const QString id = QString::fromLatin1(c.server);
        EXPECT_EQ(find<QLabel>("connection-title-" + id)->text(), c.title);
        EXPECT_EQ(find<QLabel>("connection-status-" + id)->text(), c.status);
        auto *connect = find<QPushButton>("connection-connect-" + id);
        EXPECT_EQ(connect ? connect->text() : QString(), c.connect ? QString::fromLatin1(c.connect) : QString());
        EXPECT_EQ(find<QPushButton>("connection-disconnect-" + id) != nullptr, c.disconnect);
        EXPECT_EQ(find<QLabel>("connection-icon-" + id)->property("broken").toBool(), QString(c.status) != "Connected");
    }
    EXPECT_EQ(directory->nameOf(QStringLiteral("web")), "Web pages") << "the page teaches the directory";
}

TEST_F(ConnectionsScreenTest, AServicesNameShowsAsItIsWritten)
{
    const QString name = QStringLiteral("<img src=local.png><b>Mail</b>");
    scriptList(200, R"({"data":[{"server":"mail","name":"<img src=local.png><b>Mail</b>","status":"active"}]})");
    open();
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    const auto *title = find<QLabel>("connection-title-mail");
    ASSERT_TRUE(title);
    EXPECT_EQ(test::shownText(title), name);
    EXPECT_EQ(test::markupShownUnder(window.get(), name), QStringList());
}

TEST_F(ConnectionsScreenTest, AFailedFirstLoadOffersARetryAndALaterFailureSitsAboveTheCards)
{
    scriptList(500, R"({"error":{"code":"server_error","message":"Down."}})");
    open();
    ASSERT_TRUE(spinUntil([&] { return find<QPushButton>("error-retry-button") != nullptr; }));
    QTest::mouseClick(find<QPushButton>("error-retry-button"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    EXPECT_FALSE(find("connections-error"));

    scriptList(500, R"({"error":{"code":"server_error","message":"Down."}})", std::chrono::milliseconds(200));
    QTest::mouseClick(find<QToolButton>("connections-refresh"), Qt::LeftButton);
    EXPECT_FALSE(find("connections-loading")->isVisible()) << "a refresh with cards keeps them on screen";
    EXPECT_TRUE(showsCards());
    ASSERT_TRUE(spinUntil([&] { return find<QLabel>("connections-error") != nullptr; }));
    EXPECT_FALSE(find<QLabel>("connections-error")->text().isEmpty());
    EXPECT_TRUE(showsCards());
}

TEST_F(ConnectionsScreenTest, ConnectShowsTheBusyCardThenTellsTheUserToFinishInTheBrowser)
{
    open();
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    scriptList(200, R"({"data":[{"server":"drive","name":"Drive","status":"not_connected","connect_url":"https://auth.example.org/drive"}]})",
               std::chrono::milliseconds(300));
    QTest::mouseClick(find<QPushButton>("connection-connect-drive"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return find("connection-busy-drive") != nullptr; }));
    EXPECT_FALSE(find("connection-connect-drive"));
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_EQ(snacks->text(), "Finish in your browser, then come back to the app.");
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0], QUrl("https://auth.example.org/drive"));
    EXPECT_FALSE(find("connection-busy-drive"));
}

// By keyboard: Space on Connect keeps the focus in the page while the card is busy (its button stands out), and on
// Connect once the card offers it again; never on the page's Back.
TEST_F(ConnectionsScreenTest, TheKeyboardIsBackOnConnectOnceTheBusyCardOffersItAgain)
{
    open();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    scriptList(200,
               R"({"data":[
                   {"server":"drive","name":"Drive","status":"not_connected","connect_url":"https://auth.example.org/drive"},
                   {"server":"notes","name":"Notes","status":"revoked","connect_url":"https://auth.example.org/notes"}]})",
               std::chrono::milliseconds(300));
    auto *connect = find<QPushButton>("connection-connect-drive");
    connect->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), connect);
    QTest::keyClick(connect, Qt::Key_Space);
    ASSERT_TRUE(find("connection-busy-drive"));
    QWidget *meanwhile = QApplication::focusWidget();
    ASSERT_TRUE(meanwhile);
    EXPECT_NE(meanwhile->objectName(), QStringLiteral("connections-back"));
    EXPECT_TRUE(find("connections-list")->isAncestorOf(meanwhile)) << meanwhile->objectName().toStdString();

    ASSERT_TRUE(spinUntil([&] { return !find("connection-busy-drive") && find("connection-connect-drive"); }));
    EXPECT_EQ(QApplication::focusWidget(), find("connection-connect-drive"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "(nothing)");
}

// The page may close before the fresh list comes: the browser still opens, and says so.
TEST_F(ConnectionsScreenTest, AConnectGoesOnAfterThePageHasClosed)
{
    open();
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    scriptList(200, R"({"data":[{"server":"drive","name":"Drive","status":"not_connected","connect_url":"https://auth.example.org/drive"}]})",
               std::chrono::milliseconds(200));
    QTest::mouseClick(find<QPushButton>("connection-connect-drive"), Qt::LeftButton);
    spin(std::chrono::milliseconds(20));
    delete screen;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_EQ(snacks->text(), "Finish in your browser, then come back to the app.");
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0], QUrl("https://auth.example.org/drive"));
}

TEST_F(ConnectionsScreenTest, ABrowserThatDidNotOpenIsSaidInASnackBar)
{
    struct Case { const char *why; const char *url; bool launches; int launchedUrls; const char *says; bool copies; };
    const Case cases[] = {
        {"the launcher opened nothing: the address to copy", "https://auth.example.org/drive", false, 1,
         "No application could open this address. Copy it and open it yourself.", true},
        {"the address's scheme is refused", "ftp://auth.example.org/drive", true, 0,
         "Connecting Drive did not work. Please try again.", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        launched.clear();
        launchOpens = c.launches;
        open();
        // The program's opener tells it in the window of the root navigator.
        services->setNavigator(new VexarinNavigator(window.get()));
        ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
        scriptList(200, std::string(R"({"data":[{"server":"drive","name":"Drive","status":"not_connected","connect_url":")")
                            + c.url + R"("}]})");
        QTest::mouseClick(find<QPushButton>("connection-connect-drive"), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
        EXPECT_EQ(snacks->text(), c.says);
        EXPECT_EQ(launched.size(), c.launchedUrls);
        EXPECT_FALSE(find("connections-error")) << "nothing failed on the service's side";
        ASSERT_TRUE(spinUntil([&] { return find("connection-connect-drive"); })) << "the card offers the button again";
        auto *copy = snacks->findChild<QPushButton *>("snack-bar-action");
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->isVisible(), c.copies);
        if (!c.copies)
            continue;
        EXPECT_EQ(copy->text(), "Copy address");
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.url));
        EXPECT_EQ(snacks->text(), "Copied");
    }
}

TEST_F(ConnectionsScreenTest, ConnectWithALostUrlSaysNothingAndTheCardLosesItsButton)
{
    open();
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    scriptList(200, R"({"data":[{"server":"drive","name":"Drive","status":"not_connected"}]})");
    QTest::mouseClick(find<QPushButton>("connection-connect-drive"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return find("connection-card-drive") && !find("connection-busy-drive"); }));
    spin(std::chrono::milliseconds(50));
    EXPECT_FALSE(find("connection-connect-drive"));
    EXPECT_FALSE(snacks->isShowing());
    EXPECT_FALSE(find("connections-error"));
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(ConnectionsScreenTest, DisconnectAsksByTheServicesNameAndGoesOnOnlyOnYes)
{
    scriptList(200, R"({"data":[{"server":"anon","name":"","status":"active"}]})");
    open();
    ASSERT_TRUE(spinUntil([&] { return find("connection-disconnect-anon") != nullptr; }));
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        QTest::mouseClick(find<QPushButton>("connection-disconnect-anon"), Qt::LeftButton);
        VexarinDialog *dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            dialog = window->findChild<VexarinDialog *>("disconnect-dialog");
            return dialog && dialog->isOpen();
        }));
        EXPECT_EQ(dialog->findChild<QLabel *>("disconnect-question")->text(), "Disconnect ?");
        QTest::mouseClick(dialog->findChild<QPushButton *>(yes ? "disconnect-confirm" : "disconnect-cancel"), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return !dialog->isOpen(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spin(std::chrono::milliseconds(50));
        if (yes) {
            ASSERT_TRUE(spinUntil([&] { return requestsTo("DELETE", "/api/assistant/connections/anon") == 1; }));
        } else {
            EXPECT_EQ(requestsTo("DELETE", "/api/assistant/connections/anon"), 0u);
        }
    }
}

TEST_F(ConnectionsScreenTest, EachReturnLinkReloadsAndReplacesTheMessage)
{
    open();
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    struct Case { const char *link; const char *message; };
    const Case cases[] = {
        {"vexarin-ai://connections/done?server=mail&status=connected", "Mail is connected."},
        {"vexarin-ai://connections/done?server=mail&status=connected", "Mail is connected."},
        {"vexarin-ai://connections/done?server=drive&status=denied", "Access to Drive was not allowed."},
        {"vexarin-ai://connections/done?status=later", "Connecting  did not work. Please try again."},
    };
    size_t lists = requestsTo("GET", "/api/assistant/connections");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        snacks->hideCurrent();
        ASSERT_TRUE(services->handleDeepLink(QUrl(QString::fromLatin1(c.link))));
        ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
        EXPECT_EQ(snacks->text(), c.message);
        EXPECT_EQ(requestsTo("GET", "/api/assistant/connections"), ++lists);
    }
}

TEST_F(ConnectionsScreenTest, AReturnAfterThePageHasGoneIsNotShown)
{
    open();
    ASSERT_TRUE(spinUntil([&] { return showsCards(); }));
    const size_t lists = requestsTo("GET", "/api/assistant/connections");
    delete screen;
    ASSERT_TRUE(services->handleDeepLink(QUrl("vexarin-ai://connections/done?server=mail&status=connected")));
    spin(std::chrono::milliseconds(100));
    EXPECT_FALSE(snacks->isShowing());
    EXPECT_EQ(requestsTo("GET", "/api/assistant/connections"), lists);
}

} // namespace lumaroq::test
