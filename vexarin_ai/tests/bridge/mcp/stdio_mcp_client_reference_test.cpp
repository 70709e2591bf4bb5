#include "vexarin_ai/bridge/mcp/stdio_mcp_client.h"

#include "testing/async_test.h"
#include "testing/process_probe.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace lumaroq;
using namespace std::chrono_literals;

// The client against npm's reference server, which nobody here wrote: scripts/test.sh installs node and the
// package (js/'s lock), so this runs wherever the suite does.
TEST(StdioMcpClientTest, SpeaksWithTheReferenceServer)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString server =
        QStringLiteral(LUMAROQ_SOURCE_DIR "/js/node_modules/@modelcontextprotocol/server-everything/dist/index.js");
    if (node.isEmpty() || !QFileInfo::exists(server))
        GTEST_SKIP() << "node or js/'s @modelcontextprotocol/server-everything is missing: run npm ci in js/";

    qint64 pid = 0;
    StdioMcpClientOptions options;
    // A node start on a busy machine takes seconds; a hang still fails well within the test's time.
    options.initializeTimeout = 60s;
    options.callTimeout = 60s;
    options.stopGrace = 60s;
    options.starter = [&pid](const QString &executable, const QStringList &arguments,
                             const ProcessEnvironment &environment, const QString &folder) {
        auto process = startMcpProcess(executable, arguments, environment, folder);
        pid = process->processId();
        return process;
    };
    StdioMcpClient client(node, {server, QStringLiteral("stdio")},
                          {{QStringLiteral("LUMAROQ_REFERENCE_CHECK"), QStringLiteral("gr\u00fc\u00dfe")}}, options);

    // It answers our protocol version, "2025-06-18", with its own choice; the client goes on either way.
    test::await(client.start(), 90s);
    ASSERT_TRUE(client.isRunning());
    ASSERT_GT(pid, 0);

    const auto tools = test::await(client.listTools(), 90s);
    QStringList names;
    for (const auto &tool : tools)
        names.append(tool.name);
    ASSERT_TRUE(names.contains("echo")) << names.join(' ').toStdString();
    ASSERT_TRUE(names.contains("get-sum")) << names.join(' ').toStdString();
    const McpTool &echo = tools.at(names.indexOf("echo"));
    EXPECT_EQ(echo.inputSchema.value("type", ""), "object");
    EXPECT_TRUE(echo.inputSchema["properties"].contains("message"));

    struct Case {
        const char *tool;
        Json arguments;
        QString text;
        bool isError;
    };
    const Case cases[] = {
        {"echo", {{"message", "h\u00e9llo \u2192 w\u00f6rld"}}, QStringLiteral("Echo: h\u00e9llo \u2192 w\u00f6rld"), false},
        {"get-sum", {{"a", 2}, {"b", 3}}, QStringLiteral("The sum of 2 and 3 is 5."), false},
        // Its failures come as results marked as errors, not as JSON-RPC errors.
        {"no-such-tool", Json::object(), QStringLiteral("MCP error -32602: Tool no-such-tool not found"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        const McpCallResult result = test::await(client.callTool(QString::fromUtf8(c.tool), c.arguments), 90s);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.isError, c.isError);
    }
    // The extra variable comes on top of the program's environment.
    EXPECT_TRUE(test::await(client.callTool(QStringLiteral("get-env"), Json::object()), 90s)
                    .text.contains(QStringLiteral("gr\u00fc\u00dfe")));
    // An image among the parts is named, not dropped.
    EXPECT_TRUE(test::await(client.callTool(QStringLiteral("get-tiny-image"), Json::object()), 90s)
                    .text.contains(QStringLiteral("[non-text content omitted]")));

    // It leaves when its input closes, before the grace is over: nothing has to be killed.
    QElapsedTimer elapsed;
    elapsed.start();
    test::await(client.stop(), 90s);
    EXPECT_LT(elapsed.elapsed(), 30000);
    EXPECT_FALSE(client.isRunning());
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(pid); }, 20s));
}
