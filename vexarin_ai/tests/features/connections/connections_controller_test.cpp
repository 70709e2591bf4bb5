#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/features/connections/connections_controller.h"

#include "vexarin_ai/tests/support/all_answered.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

struct ConnectionsFixture : AppFixture {
    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("u1");
    }

    size_t listRequests() const
    {
        size_t n = 0;
        for (const auto &r : service.requests())
            n += r.method == "GET" && r.path == "/api/assistant/connections";
        return n;
    }

    void scriptList(int status, std::string body)
    {
        service.queue("GET", "/api/assistant/connections", devservice::ScriptedResponse::json(status, std::move(body)));
    }

    // Queues a failure, then lets the next view build ask.
    void failNextList() { scriptList(500, R"({"error":{"code":"server_error","message":"Down."}})"); }

    // Waits until whatever was set off has been sent and its answer has come.
    void settleSent()
    {
        EXPECT_TRUE(settleEvents());
        EXPECT_TRUE(spinUntil([&] { return allAnswered(services->http()); }));
    }
};

} // namespace

struct ConnectionDirectoryTest : ConnectionsFixture {};

TEST_F(ConnectionDirectoryTest, NamesServersByTheLoadedListAndFallsBackToTheId)
{
    ConnectionDirectory directory(services->api());
    directory.update({Connection {.server = "mail", .name = "Mail"}, Connection {.server = "blank", .name = ""},
                      Connection {.server = "dup", .name = "First"}, Connection {.server = "dup", .name = "Second"}});
    struct Case { const char *why; std::optional<QString> id; QString expected; };
    const Case cases[] = {
        {"none gives empty text", std::nullopt, ""},
        {"an empty id gives empty text", QString(), ""},
        {"a known server gives its name", QStringLiteral("mail"), "Mail"},
        {"an unknown server gives its id", QStringLiteral("drive"), "drive"},
        {"an empty service name gives the id", QStringLiteral("blank"), "blank"},
        {"a later entry of the same server wins", QStringLiteral("dup"), "Second"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(directory.nameOf(c.id), c.expected);
    }
}

TEST_F(ConnectionDirectoryTest, WithoutADirectoryTheIdIsShownAndNothingLoads)
{
    // The sign-in's directory exists, as in the program, but no view above which the names are shown has one.
    ConnectionDirectory directory(services->api());
    EXPECT_EQ(ConnectionDirectory::nameIn(nullptr, QStringLiteral("mail")), "mail");
    EXPECT_EQ(ConnectionDirectory::nameIn(nullptr, std::nullopt), "");
    settleSent();
    EXPECT_EQ(listRequests(), 0u) << "a directory loads at its first use, and nothing else loads for it";
    EXPECT_FALSE(directory.hasLoad());
}

TEST_F(ConnectionDirectoryTest, EveryCallerSharesOneLoad)
{
    ConnectionDirectory directory(services->api());
    QSignalSpy changed(&directory, &ConnectionDirectory::changed);
    auto first = directory.ensureLoaded();
    auto second = directory.ensureLoaded();
    await(std::move(first));
    await(std::move(second));
    await(directory.ensureLoaded());
    EXPECT_EQ(listRequests(), 1u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(directory.nameOf(QStringLiteral("mail")), "Mail");
}

TEST_F(ConnectionDirectoryTest, AFailedFirstLoadLeavesIdsAndTheNextAskRetries)
{
    ConnectionDirectory directory(services->api());
    failNextList();
    EXPECT_EQ(ConnectionDirectory::nameIn(&directory, QStringLiteral("mail")), "mail");
    ASSERT_TRUE(spinUntil([&] { return listRequests() == 1 && !directory.hasLoad(); }));
    EXPECT_EQ(ConnectionDirectory::nameIn(&directory, QStringLiteral("mail")), "mail") << "ids while it loads";
    QSignalSpy changed(&directory, &ConnectionDirectory::changed);
    ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(listRequests(), 2u);
    EXPECT_EQ(ConnectionDirectory::nameIn(&directory, QStringLiteral("mail")), "Mail");
    settleSent();
    EXPECT_EQ(listRequests(), 2u) << "a successful load is not repeated";
}

TEST_F(ConnectionDirectoryTest, ADisposedDirectoryNoLongerNotifies)
{
    ConnectionDirectory directory(services->api());
    QSignalSpy changed(&directory, &ConnectionDirectory::changed);
    directory.dispose();
    await(directory.ensureLoaded());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(directory.nameOf(QStringLiteral("mail")), "Mail") << "the answer is still stored";
}

struct ConnectionsControllerTest : ConnectionsFixture {
    std::unique_ptr<ConnectionDirectory> directory;
    std::unique_ptr<ConnectionsController> controller;

    void SetUp() override
    {
        ConnectionsFixture::SetUp();
        directory = std::make_unique<ConnectionDirectory>(services->api());
        controller = std::make_unique<ConnectionsController>(services->api(), *directory, *services);
    }

    void TearDown() override
    {
        controller.reset();
        directory.reset();
        ConnectionsFixture::TearDown();
    }
};

TEST_F(ConnectionsControllerTest, ARefreshKeepsTheListAndTeachesTheDirectory)
{
    await(controller->refresh());
    ASSERT_EQ(controller->items().size(), 7);
    EXPECT_FALSE(controller->loading());
    EXPECT_FALSE(controller->error());
    EXPECT_EQ(directory->nameOf(QStringLiteral("web")), "Web pages");

    failNextList();
    await(controller->refresh());
    EXPECT_TRUE(controller->error());
    EXPECT_EQ(controller->items().size(), 7) << "a failed refresh keeps the cards";
}

TEST_F(ConnectionsControllerTest, ConnectOpensTheFreshConnectUrl)
{
    QList<std::optional<QString>> busy;
    QObject::connect(controller.get(), &ConnectionsController::changed, [&] { busy.append(controller->busyServer()); });
    EXPECT_TRUE(await(controller->connect(QStringLiteral("drive"))));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_TRUE(launched[0].path().endsWith("/connect/drive")) << launched[0].toString().toStdString();
    EXPECT_EQ(busy, (QList<std::optional<QString>> {QStringLiteral("drive"), std::nullopt}));
    EXPECT_EQ(controller->items().size(), 7) << "the fresh list replaces the items";
    EXPECT_EQ(directory->names().size(), 0) << "connect does not update the directory";
}

TEST_F(ConnectionsControllerTest, ALostConnectUrlOpensNothingAndSaysNothing)
{
    await(controller->refresh());
    scriptList(200, R"({"data":[{"server":"drive","name":"Drive","status":"not_connected"}]})");
    EXPECT_FALSE(await(controller->connect(QStringLiteral("drive"))));
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_FALSE(controller->error());
    EXPECT_FALSE(controller->busyServer());
    ASSERT_EQ(controller->items().size(), 1);
    EXPECT_FALSE(controller->items()[0].connectUrl);
}

TEST_F(ConnectionsControllerTest, ConnectFailuresLandInTheError)
{
    struct Case { const char *why; std::function<void()> arrange; };
    const Case cases[] = {
        {"the list request fails", [&] { failNextList(); }},
        {"the address is not a URL", [&] {
             scriptList(200, R"({"data":[{"server":"drive","status":"not_connected","connect_url":"http://exa mple.org:x/"}]})");
         }},
        {"the launcher fails", [&] {
             controller->openExternal = [](QUrl) -> QCoro::Task<bool> { throw std::runtime_error("no browser"); co_return false; };
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        c.arrange();
        EXPECT_FALSE(await(controller->connect(QStringLiteral("drive"))));
        EXPECT_TRUE(controller->error());
        EXPECT_FALSE(controller->busyServer());
    }
    EXPECT_TRUE(launched.isEmpty());

    controller->openExternal = [](QUrl) -> QCoro::Task<bool> { co_return false; };
    EXPECT_FALSE(await(controller->connect(QStringLiteral("drive"))));
    EXPECT_FALSE(controller->error()) << "a browser that did not open is no failure";
}

TEST_F(ConnectionsControllerTest, AnAttemptTellsWhyNothingOpened)
{
    struct Case { const char *why; std::function<void()> arrange; ConnectAttempt expected; };
    const Case cases[] = {
        {"the browser opened", [] {}, ConnectAttempt::opened},
        {"the launcher started nothing", [&] {
             controller->openExternal = [](QUrl) -> QCoro::Task<bool> { co_return false; };
         }, ConnectAttempt::notOpened},
        {"the fresh list has no address", [&] {
             scriptList(200, R"({"data":[{"server":"drive","name":"Drive","status":"not_connected"}]})");
         }, ConnectAttempt::nothingToOpen},
        {"the list request fails", [&] { failNextList(); }, ConnectAttempt::failed},
        {"the address is not one the program opens", [&] {
             scriptList(200, R"({"data":[{"server":"drive","name":"Drive","status":"not_connected",)"
                             R"("connect_url":"ftp://auth.example.org/drive"}]})");
             controller->openExternal = [](QUrl) -> QCoro::Task<bool> { co_return false; };
         }, ConnectAttempt::refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        c.arrange();
        EXPECT_EQ(await(controller->attemptConnect(QStringLiteral("drive"))), c.expected);
        EXPECT_FALSE(controller->busyServer());
    }
}

TEST_F(ConnectionsControllerTest, DisconnectRemovesThenReloadsAndKeepsTheDirectory)
{
    await(controller->refresh());
    await(controller->disconnect(QStringLiteral("mail")));
    EXPECT_FALSE(controller->error());
    EXPECT_FALSE(controller->busyServer());
    EXPECT_EQ(controller->items()[0].status, ConnectionStatus::notConnected);
    EXPECT_EQ(directory->nameOf(QStringLiteral("mail")), "Mail");

    const size_t before = listRequests();
    await(controller->disconnect(QStringLiteral("nowhere")));
    EXPECT_TRUE(controller->error());
    EXPECT_EQ(listRequests(), before) << "no reload after a failed disconnect";
    EXPECT_EQ(controller->items().size(), 7);
}

TEST_F(ConnectionsControllerTest, EveryReturnLinkReloadsThenWaitsToBeAnnounced)
{
    QSignalSpy changed(controller.get(), &ConnectionsController::changed);
    const QUrl link(QStringLiteral("vexarin-ai://connections/done?server=mail&status=connected"));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(services->handleDeepLink(link));
        ASSERT_TRUE(spinUntil([&] { return controller->pendingReturn() != nullptr; }));
        EXPECT_EQ(listRequests(), size_t(round));
        EXPECT_EQ(controller->pendingReturn()->server, "mail");
        EXPECT_EQ(controller->nameOf(QStringLiteral("mail")), "Mail");
        controller->returnShown();
        EXPECT_FALSE(controller->pendingReturn());
    }

    controller->dispose();
    ASSERT_TRUE(services->handleDeepLink(link));
    spin(std::chrono::milliseconds(50));
    EXPECT_EQ(listRequests(), 2u) << "a disposed page's controller does not answer returns";
}

} // namespace lumaroq::test
