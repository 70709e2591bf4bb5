#include "vexarin_ai/bridge/device_service.h"

#include "vexarin_ai/app/app_lifecycle.h"
#include "vexarin_ai/bridge/bridge_lifecycle.h"
#include "vexarin_ai/bridge/mcp/stdio_mcp_client.h"

#include "vexarin_ai/bridge/local_files/local_files_server.h"
#include "vexarin_ai/bridge/mcp/mcp_exception.h"
#include "vexarin_ai/bridge/mcp/server_registry.h"

#include "vexarin_ai/tests/bridge/device_service_fixture.h"
#include "devservice/device_routes.h"
#include "testing/async_test.h"
#include "testing/process_probe.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>


#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

#include <signal.h>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::spinUntil;
using test::tool;
using DeviceServiceTest = test::DeviceServiceTest;

TEST_F(DeviceServiceTest, RestoreReadsThePairingAndTheSettingsLeniently)
{
    const QString prefix = QStringLiteral("vexarin_ai.bridge.acct-1");
    struct Case {
        const char *why;
        std::optional<QString> device;
        std::optional<QString> token;
        QString settings;
        bool paired;
        QStringList enabledKeys;
        bool files;
        QStringList workspaces;
    };
    const std::vector<Case> cases {
        {"a token without a record", std::nullopt, QStringLiteral("tok"),
         QStringLiteral(R"({"enabled":["blender",7],"allow_dangerous":"x","files":"true","workspaces":["/a","",3,"/b"]})"),
         false, {"blender", "7"}, false, {"/a", "/b"}},
        {"an empty token", QStringLiteral(R"({"id":"d1"})"), QStringLiteral(""), QStringLiteral(R"({"files":true})"),
         false, {}, true, {}},
        {"a record and a token", QStringLiteral(R"({"id":5,"name":"Desk","platform":"windows"})"),
         QStringLiteral("tok"), QStringLiteral("[]"), true, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        memory.values.clear();
        if (c.device)
            memory.values[prefix + ".device"] = *c.device;
        if (c.token)
            memory.values[prefix + ".token"] = *c.token;
        memory.values[prefix + ".settings"] = c.settings;
        DeviceService &s = makeService();
        await(s.restore());
        EXPECT_TRUE(s.restored());
        EXPECT_EQ(bool(s.device()), c.paired);
        for (const QString &key : c.enabledKeys)
            EXPECT_TRUE(s.isEnabled(key)) << key.toStdString();
        EXPECT_EQ(s.localFilesEnabled(), c.files);
        EXPECT_EQ(s.workspaces(), c.workspaces);
        EXPECT_FALSE(s.lastError());
        EXPECT_FALSE(s.running()) << "no enabled server and no folder";
        if (c.paired) {
            EXPECT_EQ(s.device()->id, QStringLiteral("5"));
        }
    }
}

TEST_F(DeviceServiceTest, AnUnknownStoredKeyRunsTheLinkButStartsNoServer)
{
    const QString prefix = QStringLiteral("vexarin_ai.bridge.-");
    memory.values[prefix + ".device"] = QStringLiteral(R"({"id":"d-9"})");
    memory.values[prefix + ".token"] = QStringLiteral("tok");
    memory.values[prefix + ".settings"] = QStringLiteral(R"({"enabled":[7]})");
    {
        std::lock_guard guard(stand().stateMutex());
        store->deviceTokens["d-9"] = "tok";
    }
    DeviceService &s = makeService(std::nullopt);
    await(s.restore());
    EXPECT_TRUE(s.running());
    EXPECT_TRUE(made_.empty());
    await(s.stop());
}

TEST_F(DeviceServiceTest, PairingStoresRecordAndTokenAndUnpairingForgetsThem)
{
    DeviceService &s = makeService();
    await(s.restore());
    // Two quick presses send one registration: the second finds the service busy.
    auto first = s.pair();
    auto second = s.pair();
    await(std::move(first));
    await(std::move(second));
    ASSERT_TRUE(s.device());
    EXPECT_EQ(requestsTo("/devices").size(), 1u);
    EXPECT_EQ(Json::parse(requestsTo("/devices")[0].body), Json::parse(R"({"name":"Test PC","platform":"windows"})"));
    EXPECT_EQ(memory.values[s.storeKey(".device")], json::qs(s.device()->toJson().dump()));
    EXPECT_TRUE(memory.values[s.storeKey(".token")].startsWith(QStringLiteral("devtok-")));
    EXPECT_FALSE(s.busy());

    await(s.addWorkspace(QStringLiteral("/tmp")));
    await(s.unpair());
    EXPECT_FALSE(s.device());
    EXPECT_EQ(memory.values.count(s.storeKey(".device")), 0u);
    EXPECT_EQ(memory.values.count(s.storeKey(".token")), 0u);
    EXPECT_EQ(memory.values.count(s.storeKey(".settings")), 1u) << "settings survive unpairing";
    EXPECT_EQ(requestsTo("/devices/").back().method, "DELETE");
}

TEST_F(DeviceServiceTest, PairingFailuresAndUnpairingAnswers)
{
    DeviceService &s = makeService();
    await(s.restore());

    stand().queue("POST", "/api/assistant/devices",
                  devservice::ScriptedResponse::json(
                      403, R"({"error":{"code":"plan_required","message":"Upgrade to use the bridge."}})"));
    await(s.pair());
    EXPECT_TRUE(s.planRequired());
    EXPECT_FALSE(s.lastError());
    EXPECT_FALSE(s.device());

    stand().queue("POST", "/api/assistant/devices",
                  devservice::ScriptedResponse::json(201, R"({"data":{"device":{"id":"d1"},"token":""}})"));
    await(s.pair());
    EXPECT_FALSE(s.planRequired());
    ASSERT_TRUE(s.lastError());
    try {
        std::rethrow_exception(s.lastError());
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "POST /devices: no device or token");
    }
    EXPECT_FALSE(s.device());

    const QString id = paired();
    stand().queue("DELETE", "/api/assistant/devices/" + id.toStdString(),
                  devservice::ScriptedResponse::json(500, R"({"error":{"code":"server_error","message":"down"}})"));
    await(s.unpair());
    EXPECT_TRUE(s.device()) << "a failed unpairing keeps the pairing";
    EXPECT_TRUE(s.lastError());
    stand().queue("DELETE", "/api/assistant/devices/" + id.toStdString(),
                  devservice::ScriptedResponse::json(404, R"({"error":{"code":"not_found","message":"gone"}})"));
    await(s.unpair());
    EXPECT_FALSE(s.device()) << "a device the service no longer knows is forgotten";
    EXPECT_FALSE(s.lastError());
}

TEST_F(DeviceServiceTest, WorkspaceFoldersDecideWhetherTheLinkRuns)
{
    DeviceService &s = makeService();
    await(s.restore());
    const QString id = paired();
    await(s.setLocalFilesEnabled(true));
    EXPECT_FALSE(s.running()) << "local files on but no folder";

    await(s.addWorkspace(QStringLiteral("  /work/Alpha  ")));
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.workspaces(), QStringList {QStringLiteral("/work/Alpha")});
    const int writes = memory.writes;
    await(s.addWorkspace(QStringLiteral("/WORK/alpha")));
    await(s.addWorkspace(QStringLiteral("   ")));
    await(s.removeWorkspace(QStringLiteral("/work/alpha")));
    EXPECT_EQ(s.workspaces(), QStringList {QStringLiteral("/work/Alpha")});
    EXPECT_EQ(memory.writes, writes) << "nothing changed, nothing saved";

    await(s.setServerEnabled(QStringLiteral("maya"), true));
    EXPECT_EQ(memory.writes, writes) << "an unknown server key is ignored";

    const size_t puts = requestsTo("/servers").size();
    await(s.removeWorkspace(QStringLiteral("/work/Alpha")));
    EXPECT_FALSE(s.running());
    const auto sent = requestsTo("/servers");
    ASSERT_EQ(sent.size(), puts + 1) << "the reduced server list is sent before stopping";
    EXPECT_EQ(Json::parse(sent.back().body), Json::parse(R"({"servers":[]})"));
    EXPECT_EQ(Json::parse(memory.values[s.storeKey(".settings")].toStdString()),
              Json::parse(R"({"enabled":[],"allow_dangerous":[],"files":true,"workspaces":[]})"));
    Q_UNUSED(id);
}

TEST_F(DeviceServiceTest, SettingsAreStoredInTheOrderTheyWereAdded)
{
    DeviceService &s = makeService();
    await(s.restore());
    await(s.setServerEnabled(QStringLiteral("sketchup"), true));
    await(s.setServerEnabled(QStringLiteral("blender"), true));
    await(s.setDangerousAllowed(QStringLiteral("rhino"), true));
    await(s.addWorkspace(QStringLiteral("/b")));
    await(s.addWorkspace(QStringLiteral("/a")));
    EXPECT_EQ(memory.values[s.storeKey(".settings")].toStdString(),
              R"({"enabled":["sketchup","blender"],"allow_dangerous":["rhino"],"files":false,"workspaces":["/b","/a"]})");
    EXPECT_FALSE(s.running()) << "not paired";
}

TEST_F(DeviceServiceTest, TheServerListOffersOnlyStartedServersAndAllowedTools)
{
    toolsOf[QStringLiteral("blender")] = {tool("get_scene_info"), tool("execute_blender_code"), tool("make_thing")};
    startFailures[QStringLiteral("rhino")] = QStringLiteral("uv failed");
    DeviceService &s = makeService();
    await(s.restore());
    const QString id = paired();
    await(s.setServerEnabled(QStringLiteral("blender"), true));
    await(s.setServerEnabled(QStringLiteral("rhino"), true));
    await(s.setLocalFilesEnabled(true));
    await(s.addWorkspace(QDir::tempPath()));
    ASSERT_TRUE(s.running());

    EXPECT_EQ(s.statusOf(QStringLiteral("blender")), (BridgeServerStatus {BridgeServerState::running, 3, std::nullopt}));
    EXPECT_EQ(s.statusOf(QStringLiteral("rhino")),
              (BridgeServerStatus {BridgeServerState::failed, 0, QStringLiteral("uv failed")}));
    EXPECT_EQ(s.statusOf(QStringLiteral("sketchup")), BridgeServerStatus {});

    Json servers;
    {
        std::lock_guard guard(stand().stateMutex());
        servers = store->deviceServers[id.toStdString()];
    }
    ASSERT_EQ(servers.size(), 2u) << servers.dump();
    EXPECT_EQ(servers[0]["key"], "blender");
    EXPECT_EQ(servers[0]["name"], "Blender");
    ASSERT_EQ(servers[0]["tools"].size(), 2u) << "code execution is withheld";
    EXPECT_EQ(servers[0]["tools"][0]["name"], "get_scene_info");
    EXPECT_EQ(servers[0]["tools"][0]["risk"], "read");
    EXPECT_EQ(servers[0]["tools"][1]["name"], "make_thing");
    EXPECT_EQ(servers[0]["tools"][1]["risk"], "write") << "a tool the registry does not name";
    EXPECT_EQ(servers[1]["key"], "files");
    EXPECT_EQ(servers[1]["name"], "Local files");
    ASSERT_EQ(servers[1]["tools"].size(), 7u);
    EXPECT_EQ(servers[1]["tools"][6]["name"], "run_command");
    EXPECT_EQ(servers[1]["tools"][6]["risk"], "write");

    await(s.setDangerousAllowed(QStringLiteral("blender"), true));
    {
        std::lock_guard guard(stand().stateMutex());
        servers = store->deviceServers[id.toStdString()];
    }
    ASSERT_EQ(servers[0]["tools"].size(), 3u);
    EXPECT_EQ(servers[0]["tools"][1]["risk"], "write");

    // Switching a server off stops its session.
    await(s.setServerEnabled(QStringLiteral("blender"), false));
    EXPECT_TRUE(made_[QStringLiteral("blender")].front()->stopped);
    await(s.stop());
    EXPECT_EQ(made_[QStringLiteral("rhino")].front()->stops, 1);
}

TEST_F(DeviceServiceTest, PairedDeviceRunsQueuedCallsAndTheResultsReachTheService)
{
    QTemporaryDir workspace;
    ASSERT_TRUE(workspace.isValid());
    QFile seed(workspace.filePath(QStringLiteral("readme.md")));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("# hello\n");
    seed.close();

    DeviceService &s = makeService();
    await(s.restore());
    const QString id = paired();
    await(s.setLocalFilesEnabled(true));
    await(s.addWorkspace(workspace.path()));
    ASSERT_TRUE(s.running());

    const std::string target = workspace.filePath(QStringLiteral("notes/todo.txt")).toStdString();
    const std::string listing = devservice::queueDeviceCall(stand(), *store, id.toStdString(), "files", "list_dir",
                                                            Json::object({{"path", workspace.path().toStdString()}}));
    const std::string writing = devservice::queueDeviceCall(stand(), *store, id.toStdString(), "files", "write_file",
                                                            Json::object({{"path", target}, {"content", "buy milk\n"}}));
    ASSERT_TRUE(spinUntil([&] { return deviceCall(listing)["state"] == "answered" &&
                                       deviceCall(writing)["state"] == "answered"; }, 20s));

    const Json listed = deviceCall(listing)["result"];
    EXPECT_EQ(listed["ok"], true) << listed.dump();
    EXPECT_NE(listed["content"].get<std::string>().find("readme.md"), std::string::npos) << listed.dump();
    EXPECT_EQ(deviceCall(writing)["result"]["ok"], true) << deviceCall(writing).dump();
    QFile written(QString::fromStdString(target));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "buy milk\n");

    // Each call was claimed once and carried its nonce back; the device said it was alive.
    EXPECT_EQ(requestsTo("/device-calls/" + listing + "/claim").size(), 1u);
    const auto results = requestsTo("/device-calls/" + writing + "/result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Json::parse(results[0].body)["nonce"], deviceCall(writing)["nonce"]);
    const std::pair<std::string, std::string> bearer {
        "Authorization", "Bearer " + memory.values[s.storeKey(".token")].toStdString()};
    for (const auto &r : requestsTo("/device")) {
        if (r.path == "/api/assistant/devices" || r.method == "DELETE")
            continue; // pairing goes with the user's session
        EXPECT_NE(r.headers.end(), std::find(r.headers.begin(), r.headers.end(), bearer))
            << r.method << " " << r.path << " goes with the device token";
    }
    {
        std::lock_guard guard(stand().stateMutex());
        EXPECT_GE(store->heartbeats[id.toStdString()], 1);
    }
    EXPECT_EQ(s.online(), std::optional<bool>(true));
    await(s.stop());
}

TEST_F(DeviceServiceTest, ExpiredAndInFlightCallsAreNotTakenTwice)
{
    toolsOf[QStringLiteral("blender")] = {tool("get_scene_info")};
    int calls = 0;
    // The call runs until the test has seen several polls pass meanwhile.
    const auto finishCall = VexarinSharedFuture<void>::pending();
    onCallOf[QStringLiteral("blender")] = [&calls, finishCall](QString, Json) -> QCoro::Task<McpCallResult> {
        ++calls;
        co_await finishCall;
        co_return McpCallResult {QStringLiteral("scene"), false};
    };
    DeviceService &s = makeService();
    await(s.restore());
    const QString id = paired();
    const std::string path = "/api/assistant/devices/" + id.toStdString() + "/calls";
    const std::string listed = R"({"data":[{"id":"c-1","server":"blender","tool":"get_scene_info","nonce":"n"},
        {"id":"c-old","server":"blender","tool":"get_scene_info","expires_at":"2020-01-01T00:00:00Z"},
        {"id":"","server":"blender","tool":"get_scene_info"}]})";
    for (int i = 0; i < 6; ++i)
        stand().queue("GET", path, devservice::ScriptedResponse::json(200, listed));
    stand().queue("POST", "/api/assistant/device-calls/c-1/claim", devservice::ScriptedResponse::json(204, ""));
    stand().queue("POST", "/api/assistant/device-calls/c-1/result", devservice::ScriptedResponse::json(204, ""));
    await(s.setServerEnabled(QStringLiteral("blender"), true));
    // A poll goes out once the one before it has been handled: with the fourth listing sent, three
    // listings of the call came back while it ran.
    ASSERT_TRUE(spinUntil([&] { return calls == 1 && requestsTo(path).size() >= 4; }, 20s));
    finishCall.complete();
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/device-calls/c-1/result").size() == 1; }, 20s));
    test::spin(100ms);
    // Until its result went out the call was in hand: listed again and again, claimed once. Later
    // listings may take it again; the service no longer knows it then.
    size_t claimsBeforeResult = 0;
    for (const auto &r : stand().requests()) {
        if (r.path.ends_with("/c-1/result"))
            break;
        claimsBeforeResult += r.path.ends_with("/c-1/claim");
    }
    EXPECT_EQ(claimsBeforeResult, 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(requestsTo("/device-calls/c-old/").empty()) << "an expired call is not claimed";
    EXPECT_EQ(Json::parse(requestsTo("/device-calls/c-1/result")[0].body),
              Json::parse(R"({"nonce":"n","ok":true,"content":"scene"})"));
    await(s.stop());
}

TEST_F(DeviceServiceTest, ResultPostsAreRetriedOnlyWhenWorthIt)
{
    struct Case {
        const char *why;
        std::vector<int> statuses; // answers to the result posts, in order
        size_t attempts;
    };
    const std::vector<Case> cases {
        {"503, 503, then accepted", {503, 503, 204}, 3},
        {"400 gives up at once", {400}, 1},
        {"429 three times", {429, 429, 429}, 3},
    };
    toolsOf[QStringLiteral("blender")] = {tool("get_scene_info")};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // An account and a device of its own: a poll of the case before that is still on its way when that case's
        // service goes takes nothing meant for this one.
        DeviceService &s = makeService(QStringLiteral("acct-r%1").arg(round));
        await(s.restore());
        const QString id = paired();
        const std::string callId = "r-" + std::to_string(round++);
        const std::string resultPath = "/api/assistant/device-calls/" + callId + "/result";
        stand().queue("GET", "/api/assistant/devices/" + id.toStdString() + "/calls",
                      devservice::ScriptedResponse::json(
                          200, R"({"data":[{"id":")" + callId + R"(","server":"blender","tool":"get_scene_info"}]})"));
        stand().queue("POST", "/api/assistant/device-calls/" + callId + "/claim",
                      devservice::ScriptedResponse::json(204, ""));
        for (int status : c.statuses)
            stand().queue("POST", resultPath, devservice::ScriptedResponse::json(status, "{}"));
        await(s.setServerEnabled(QStringLiteral("blender"), true));
        // The call stays in hand until its handling has given up or succeeded, each attempt's answer
        // awaited before the next: once it is out of hand, every post it made has arrived and no
        // further one follows, however slowly the machine runs.
        ASSERT_TRUE(spinUntil([&] { return requestsTo(resultPath).size() >= c.attempts
                                           && !s.inFlightCalls().contains(QString::fromStdString(callId)); },
                              20s));
        EXPECT_EQ(requestsTo(resultPath).size(), c.attempts);
        await(s.setServerEnabled(QStringLiteral("blender"), false));
    }
}

TEST_F(DeviceServiceTest, ARejectedDeviceTokenEndsThePairing)
{
    DeviceService &s = makeService();
    await(s.restore());
    const QString id = paired();
    await(s.setLocalFilesEnabled(true));
    await(s.setServerEnabled(QStringLiteral("blender"), true));
    ASSERT_TRUE(s.running());
    {
        std::lock_guard guard(stand().stateMutex());
        store->deviceTokens[id.toStdString()] = "devtok-replaced";
    }
    ASSERT_TRUE(spinUntil([&] { return !s.device(); }, 20s));
    EXPECT_FALSE(s.running());
    EXPECT_EQ(memory.values.count(s.storeKey(".device")), 0u);
    EXPECT_EQ(memory.values.count(s.storeKey(".token")), 0u);
    EXPECT_TRUE(s.isEnabled(QStringLiteral("blender"))) << "settings stay";
}

TEST_F(DeviceServiceTest, AStaleSketchUpTokenRestartsItsServer)
{
    toolsOf[QStringLiteral("sketchup")] = {tool("get_model_info")};
    onCallOf[QStringLiteral("sketchup")] = [](QString, Json) -> QCoro::Task<McpCallResult> {
        throw McpException(QStringLiteral("403: SKETCHUP_MCP_TOKEN does not match"));
        co_return McpCallResult {};
    };
    DeviceService &s = makeService();
    await(s.restore());
    paired();
    await(s.setServerEnabled(QStringLiteral("sketchup"), true));
    ASSERT_EQ(made_[QStringLiteral("sketchup")].size(), 1u);

    DeviceCall call;
    call.id = QStringLiteral("c");
    call.server = QStringLiteral("sketchup");
    call.tool = QStringLiteral("get_model_info");
    const ToolOutcome outcome = await(s.execute(call));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, ServerRegistry::sketchup().unreachableHelp);
    ASSERT_TRUE(spinUntil([&] { return made_[QStringLiteral("sketchup")].size() == 2; }, 20s));
    EXPECT_TRUE(made_[QStringLiteral("sketchup")][0]->stopped);
    EXPECT_TRUE(spinUntil([&] { return s.statusOf(QStringLiteral("sketchup")).state == BridgeServerState::running; },
                          20s));
    await(s.stop());
}

TEST_F(DeviceServiceTest, ReachabilityProbesEnabledServersInRegistryOrder)
{
    reachablePorts = {ServerRegistry::rhino().port};
    DeviceService &s = makeService();
    await(s.restore());
    await(s.setServerEnabled(QStringLiteral("sketchup"), true));
    await(s.setServerEnabled(QStringLiteral("rhino"), true));
    probed.clear();
    await(s.checkReachability());
    EXPECT_EQ(probed, (QList<int> {ServerRegistry::rhino().port, ServerRegistry::sketchup().port}));
    EXPECT_EQ(s.reachable(QStringLiteral("rhino")), std::optional<bool>(true));
    EXPECT_EQ(s.reachable(QStringLiteral("sketchup")), std::optional<bool>(false));
    EXPECT_EQ(s.reachable(QStringLiteral("blender")), std::nullopt);
}

TEST_F(DeviceServiceTest, AfterDisposeSettersSaveButNeitherNotifyNorStart)
{
    DeviceService &s = makeService();
    await(s.restore());
    paired();
    s.dispose();
    const int before = notifications;
    await(s.addWorkspace(QStringLiteral("/w")));
    await(s.setLocalFilesEnabled(true));
    EXPECT_EQ(notifications, before);
    EXPECT_FALSE(s.running());
    EXPECT_NE(memory.values[s.storeKey(".settings")].indexOf(QStringLiteral("/w")), -1);
}

TEST(DeviceServiceProbeTest, TcpReachableConnectsOrFailsWithinASecond)
{
    devservice::DevService listening;
    listening.start();
    EXPECT_TRUE(await(DeviceService::tcpReachable(listening.port())));
    const int port = listening.port();
    listening.stop();
    EXPECT_FALSE(await(DeviceService::tcpReachable(port)));
}

using BridgeLifecycleTest = DeviceServiceTest;

TEST_F(BridgeLifecycleTest, AnExitRequestFirstEndsServersAndCommands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString serverLog = dir.filePath(QStringLiteral("server.log"));
    // A server that stops reading after the handshake: only killing its tree ends it.
    realSessions = [&](const BridgeServerSpec &) -> std::shared_ptr<McpSession> {
        return std::make_shared<StdioMcpClient>(QStringLiteral(TEST_MCP_SERVER_PATH),
                                                QStringList {QStringLiteral("--log=") + serverLog,
                                                             QStringLiteral("--ignore-stdin")},
                                                ProcessEnvironment {}, StdioMcpClientOptions {});
    };
    DeviceService &s = makeService();
    await(s.restore());
    paired();
    await(s.setLocalFilesEnabled(true));
    await(s.addWorkspace(dir.path()));
    auto enabling = s.setServerEnabled(QStringLiteral("blender"), true); // waits on the silent server
    const auto pidIn = [](const QString &path, const char *prefix) -> qint64 {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(prefix))
                return line.mid(qsizetype(qstrlen(prefix))).trimmed().toLongLong();
        }
        return 0;
    };
    ASSERT_TRUE(spinUntil([&] { return pidIn(serverLog, "start ") > 0; }, 10000ms));
    const qint64 serverPid = pidIn(serverLog, "start ");

    const QString pidFile = dir.filePath(QStringLiteral("command.pid"));
    DeviceCall command;
    command.id = QStringLiteral("cmd");
    command.server = QStringLiteral("files");
    command.tool = QStringLiteral("run_command");
    command.arguments = Json::object({{"command", "echo $$ > command.pid; exec sleep 30"}, {"cwd", json::str(dir.path())}});
    auto running = s.execute(command);
    ASSERT_TRUE(spinUntil([&] { return pidIn(pidFile, "") > 0; }, 20s));
    const qint64 commandPid = pidIn(pidFile, "");
    ASSERT_TRUE(test::processAlive(serverPid));
    ASSERT_TRUE(test::processAlive(commandPid));

    AppLifecycle lifecycle;
    BridgeLifecycle bridgeLifecycle(lifecycle, &s);
    EXPECT_TRUE(bridgeLifecycle.registered());
    EXPECT_TRUE(await(lifecycle.requestExit(), 15000ms));
    EXPECT_FALSE(s.running());
    EXPECT_FALSE(test::processAlive(serverPid)) << "the server was killed before the exit went ahead";
    EXPECT_FALSE(test::processAlive(commandPid)) << "the command's tree was killed before the exit went ahead";
    const ToolOutcome outcome = await(std::move(running));
    EXPECT_FALSE(outcome.ok);
    await(std::move(enabling));
    QFile log(serverLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("start "), 1) << "no server is started again after the stop";
}

TEST_F(BridgeLifecycleTest, AnExitRequestEndsWhatFinishedCommandsLeftRunning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DeviceService &s = makeService();
    await(s.restore());
    paired();
    await(s.setLocalFilesEnabled(true));
    await(s.addWorkspace(dir.path()));

    // Each command leaves a sleep of a duration no other process has, in a session of its own or in
    // the background of a shell that has ended.
    QList<QByteArray> marks;
    for (const char *command : {"setsid -f sleep %1", "nohup sleep %1 &"}) {
        const QByteArray mark = "300." + QByteArray::number(QRandomGenerator::global()->bounded(100000000, 999999999));
        marks.append(mark);
        DeviceCall call;
        call.id = QString::fromLatin1(mark);
        call.server = QStringLiteral("files");
        call.tool = QStringLiteral("run_command");
        call.arguments = Json::object({{"command", json::str(QString::fromLatin1(command).arg(QString::fromLatin1(mark)))},
                                       {"cwd", json::str(dir.path())}});
        const ToolOutcome outcome = await(s.execute(call));
        EXPECT_TRUE(outcome.ok) << command << ": " << outcome.text.toStdString();
        ASSERT_TRUE(spinUntil([&] { return !test::processesWithArgument(mark).isEmpty(); }, 10000ms)) << command;
    }

    AppLifecycle lifecycle;
    BridgeLifecycle bridgeLifecycle(lifecycle, &s);
    EXPECT_TRUE(await(lifecycle.requestExit(), 15000ms));
    for (const QByteArray &mark : marks) {
        EXPECT_TRUE(test::processesWithArgument(mark).isEmpty()) << mark.constData() << " outlived the exit";
        for (const qint64 pid : test::processesWithArgument(mark))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

TEST_F(BridgeLifecycleTest, WithoutAServiceNothingIsRegistered)
{
    AppLifecycle lifecycle;
    {
        BridgeLifecycle none(lifecycle, nullptr);
        EXPECT_FALSE(none.registered());
        EXPECT_EQ(lifecycle.handlerCount(), 0);
        DeviceService &s = makeService();
        BridgeLifecycle some(lifecycle, &s);
        EXPECT_EQ(lifecycle.handlerCount(), 1);
    }
    EXPECT_EQ(lifecycle.handlerCount(), 0) << "leaving removes the handler";
    EXPECT_TRUE(await(lifecycle.requestExit()));
}

} // namespace
} // namespace lumaroq
