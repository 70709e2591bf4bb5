#include "vexarin_ai/bridge/device_calls.h"

#include "vexarin_ai/bridge/local_files/local_files_server.h"
#include "vexarin_ai/bridge/mcp/mcp_exception.h"
#include "vexarin_ai/bridge/mcp/server_registry.h"

#include "testing/async_test.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lumaroq {
namespace {

using test::await;

// An application server's session that answers each call as the test says.
class FakeMcpSession : public McpSession {
public:
    std::function<McpCallResult(const QString &, const Json &)> answer = [](const QString &, const Json &) {
        return McpCallResult {QStringLiteral("done"), false};
    };
    QStringList called;

    QCoro::Task<> start() override { co_return; }
    QCoro::Task<QList<McpTool>> listTools() override { co_return QList<McpTool> {}; }
    QCoro::Task<McpCallResult> callTool(QString name, Json arguments) override
    {
        called.append(name);
        co_return answer(name, arguments);
    }
    QCoro::Task<> stop() override { co_return; }
};

McpTool toolNamed(const char *name)
{
    return McpTool {QString::fromLatin1(name), {}, Json::object()};
}

DeviceCall callOf(const char *server, const char *tool, Json arguments = Json::object())
{
    DeviceCall call;
    call.id = QStringLiteral("c-1");
    call.server = QString::fromLatin1(server);
    call.tool = QString::fromLatin1(tool);
    call.arguments = std::move(arguments);
    return call;
}

class DeviceCallsTest : public ::testing::Test {
protected:
    DeviceCallsTest()
    {
        hooks.syncServers = [this]() -> QCoro::Task<> {
            ++syncs;
            if (onSync)
                onSync();
            co_return;
        };
        hooks.notify = [this] { ++notifies; };
        hooks.restartForEnvironment = [this](const BridgeServerSpec &spec, std::shared_ptr<McpSession> session) {
            restarted.append(spec.key);
            EXPECT_EQ(session, state.sessions.value(spec.key));
        };
        calls = std::make_unique<DeviceCalls>(state, files, hooks);
    }

    // The server as started: enabled, with a session and these tools.
    std::shared_ptr<FakeMcpSession> started(const BridgeServerSpec &spec, QList<McpTool> tools)
    {
        auto session = std::make_shared<FakeMcpSession>();
        state.enabled.insert(spec.key);
        state.sessions[spec.key] = session;
        state.tools[spec.key] = std::move(tools);
        return session;
    }

    ToolOutcome run(DeviceCall call) { return await(calls->execute(std::move(call))); }

    QTemporaryDir dir;
    DeviceLinkState state;
    LocalFilesServer files;
    DeviceCalls::Hooks hooks;
    std::function<void()> onSync;
    int syncs = 0;
    int notifies = 0;
    QStringList restarted;
    std::unique_ptr<DeviceCalls> calls;
};

TEST_F(DeviceCallsTest, LocalFilesCallsNeedTheServerOnAndAFolder)
{
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("note.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("hello there\n");
    out.close();

    const QString off = QStringLiteral("Local files and terminal is turned off on this PC or has no workspace folder "
                                       "(Lumaroq \u2192 Settings \u2192 Desktop bridge).");
    struct Case {
        const char *why;
        bool enabled;
        bool folder;
        const char *tool;
        bool ok;
        QString text; // the whole text, or for a success a part of it
    };
    const std::vector<Case> cases {
        {"switched off", false, true, "read_file", false, off},
        {"no folder", true, false, "read_file", false, off},
        {"an unknown tool", true, true, "delete_all", false, QStringLiteral("Unknown Local files tool \"delete_all\".")},
        {"a tool of the server", true, true, "read_file", true, QStringLiteral("hello there")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        state.localFilesEnabled = c.enabled;
        state.workspaces = c.folder ? QStringList {dir.path()} : QStringList {};
        const ToolOutcome outcome = run(callOf("files", c.tool, Json::object({{"path", json::str(file)}})));
        EXPECT_EQ(outcome.ok, c.ok) << outcome.text.toStdString();
        if (c.ok)
            EXPECT_TRUE(outcome.text.contains(c.text)) << outcome.text.toStdString();
        else
            EXPECT_EQ(outcome.text, c.text);
    }
}

TEST_F(DeviceCallsTest, ServersThatAreNotEnabledAreNamedInTheOutcome)
{
    started(ServerRegistry::rhino(), {toolNamed("get_document_info")});
    state.enabled.remove(QStringLiteral("rhino"));
    for (const char *server : {"maya", "rhino", "Blender", ""}) {
        SCOPED_TRACE(server);
        const ToolOutcome outcome = run(callOf(server, "get_document_info"));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.text, QStringLiteral("The \"") + QString::fromLatin1(server)
                                    + QStringLiteral("\" server is not enabled on this PC (Lumaroq \u2192 Settings "
                                                     "\u2192 Desktop bridge)."));
    }
    EXPECT_EQ(syncs, 0);
}

TEST_F(DeviceCallsTest, CodeRunningToolsNeedTheirServerAllowed)
{
    const auto session = started(ServerRegistry::blender(), {toolNamed("execute_blender_code")});
    const ToolOutcome refused = run(callOf("blender", "execute_blender_code"));
    EXPECT_EQ(refused.ok, false);
    EXPECT_EQ(refused.text, QStringLiteral("\"execute_blender_code\" is turned off on this PC. It can be allowed in "
                                           "Lumaroq \u2192 Settings \u2192 Desktop bridge."));
    EXPECT_TRUE(session->called.isEmpty());

    state.allowDangerous.insert(QStringLiteral("blender"));
    const ToolOutcome allowed = run(callOf("blender", "execute_blender_code"));
    EXPECT_TRUE(allowed.ok);
    EXPECT_EQ(session->called, QStringList {"execute_blender_code"});
}

TEST_F(DeviceCallsTest, AServerWithoutToolsIsSynchronisedFirst)
{
    const BridgeServerSpec &blender = ServerRegistry::blender();
    struct Case {
        const char *why;
        std::function<void()> sync;
        ToolOutcome expected;
    };
    const std::vector<Case> cases {
        {"the start succeeds",
         [&] { started(blender, {toolNamed("get_scene_info")}); }, ToolOutcome::success(QStringLiteral("done"))},
        {"the start fails",
         [&] {
             state.sessions[blender.key] = std::make_shared<FakeMcpSession>();
             state.statuses[blender.key] = {BridgeServerState::failed, 0, QStringLiteral("uv was not found")};
         },
         ToolOutcome::failure(QStringLiteral("The Blender server could not be started on this PC: uv was not found"))},
        {"the synchronisation itself fails", [] { throw std::runtime_error("offline"); },
         ToolOutcome::failure(QStringLiteral("The Blender server could not be started on this PC: unknown error"))},
        {"tools but no session",
         [&] { state.tools[blender.key] = {toolNamed("get_scene_info")}; },
         ToolOutcome::failure(QStringLiteral("The Blender server could not be started on this PC: unknown error"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        state = DeviceLinkState {};
        state.enabled.insert(blender.key);
        syncs = 0;
        onSync = c.sync;
        const ToolOutcome outcome = run(callOf("blender", "get_scene_info"));
        EXPECT_EQ(syncs, 1);
        EXPECT_EQ(outcome.ok, c.expected.ok);
        EXPECT_EQ(outcome.text, c.expected.text);
    }
}

TEST_F(DeviceCallsTest, AnswersAndFailuresOfTheSessionBecomeOutcomes)
{
    struct Case {
        const char *why;
        const BridgeServerSpec &spec;
        const char *tool;
        std::function<McpCallResult(const QString &, const Json &)> answer;
        ToolOutcome expected;
        bool markedUnreachable;
        bool restarted;
    };
    const BridgeServerSpec &blender = ServerRegistry::blender();
    const BridgeServerSpec &rhino = ServerRegistry::rhino();
    const BridgeServerSpec &sketchup = ServerRegistry::sketchup();
    const std::vector<Case> cases {
        {"an answer", blender, "get_scene_info",
         [](const QString &, const Json &a) { return McpCallResult {QString::fromStdString(a.dump()), false}; },
         ToolOutcome::success(QStringLiteral(R"({"depth":2})")), false, false},
        {"an error answer", blender, "get_scene_info",
         [](const QString &, const Json &) { return McpCallResult {QStringLiteral("No scene."), true}; },
         ToolOutcome::failure(QStringLiteral("No scene.")), false, false},
        {"an answer saying the application is unreachable", blender, "get_scene_info",
         [](const QString &, const Json &) { return McpCallResult {QStringLiteral("Error: Connection refused"), false}; },
         ToolOutcome::failure(blender.unreachableHelp), true, true},
        {"a failure saying the application is unreachable", sketchup, "get_scene_info",
         [](const QString &, const Json &) -> McpCallResult {
             throw McpException(QStringLiteral("SKETCHUP_MCP_TOKEN is missing"));
         },
         ToolOutcome::failure(sketchup.unreachableHelp), false, true},
        {"no answer in time", rhino, "get_scene_info",
         [](const QString &, const Json &) -> McpCallResult {
             throw McpException(QStringLiteral("tools/call timed out"), std::nullopt, true);
         },
         ToolOutcome::failure(QStringLiteral("Rhino did not answer within 150 seconds. The operation may still be "
                                             "running in Rhino.")),
         false, false},
        {"a stopped server", blender, "get_scene_info",
         [](const QString &, const Json &) -> McpCallResult {
             throw McpException(QStringLiteral("The MCP server was stopped."), -32000);
         },
         ToolOutcome::failure(QStringLiteral("Blender server error: The MCP server was stopped.")), false, false},
        {"another failure", blender, "get_scene_info",
         [](const QString &, const Json &) -> McpCallResult { throw std::runtime_error("bad pipe"); },
         ToolOutcome::failure(QStringLiteral("Blender server error: bad pipe")), false, false},
        {"a tool the server does not have", blender, "render_all", {},
         ToolOutcome::failure(QStringLiteral("Unknown Blender tool \"render_all\".")), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        state = DeviceLinkState {};
        restarted.clear();
        notifies = 0;
        const auto session = started(c.spec, {toolNamed("get_scene_info")});
        state.reachability[c.spec.key] = true;
        if (c.answer)
            session->answer = c.answer;
        const ToolOutcome outcome = run(callOf(json::str(c.spec.key).c_str(), c.tool, Json::object({{"depth", 2}})));
        EXPECT_EQ(outcome.ok, c.expected.ok);
        EXPECT_EQ(outcome.text, c.expected.text);
        EXPECT_EQ(state.reachability.value(c.spec.key), !c.markedUnreachable);
        EXPECT_EQ(notifies, c.markedUnreachable ? 1 : 0);
        EXPECT_EQ(restarted, c.restarted ? QStringList {c.spec.key} : QStringList {});
        EXPECT_EQ(session->called.size(), c.answer ? 1 : 0);
        EXPECT_EQ(syncs, 0);
    }
}

TEST(DeviceCallsLimitTest, LongAnswersAreCutToTheLimitInUtf16Units)
{
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        const char *why;
        QString text;
        QString expected;
    };
    const QString long20001 = QString(20001, u'a');
    const std::vector<Case> cases {
        {"empty", QString(), QString()},
        {"exactly the limit", QString(20000, u'a'), QString(20000, u'a')},
        {"one over", long20001, QString(19988, u'a') + QStringLiteral("\n[truncated]")},
        {"pairs count twice", emoji.repeated(10000), emoji.repeated(10000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString limited = DeviceCalls::limitAnswer(c.text);
        EXPECT_EQ(limited, c.expected);
        EXPECT_LE(limited.size(), DeviceCalls::answerLimit);
    }
}

} // namespace
} // namespace lumaroq
