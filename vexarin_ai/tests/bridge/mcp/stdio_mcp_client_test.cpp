#include "vexarin_ai/bridge/mcp/stdio_mcp_client.h"

#include "vexarin_ai/bridge/mcp/mcp_exception.h"
#include "testing/async_test.h"
#include "testing/process_probe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <stdexcept>

using namespace lumaroq;
using namespace std::chrono_literals;

namespace {

// The test server and the log of what it received.
class ServerFixture {
public:
    ServerFixture() { EXPECT_TRUE(m_dir.isValid()); }

    QString logPath() const { return m_dir.filePath(QStringLiteral("server.log")); }

    std::unique_ptr<StdioMcpClient> client(QStringList arguments, StdioMcpClientOptions options = {},
                                           ProcessEnvironment environment = {})
    {
        arguments.prepend(QStringLiteral("--log=") + logPath());
        return std::make_unique<StdioMcpClient>(QStringLiteral(TEST_MCP_SERVER_PATH), arguments, environment,
                                                std::move(options));
    }

    QStringList log() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The lines the server received, as they came.
    QStringList received() const { return withPrefix(QStringLiteral("in ")); }
    QList<qint64> pids(const QString &what) const
    {
        QList<qint64> pids;
        for (const QString &pid : withPrefix(what + QLatin1Char(' ')))
            pids.append(pid.toLongLong());
        return pids;
    }
    int count(const QString &method) const
    {
        int n = 0;
        for (const QString &line : received()) {
            const Json message = Json::parse(line.toStdString(), nullptr, false);
            n += message.is_object() && message.value("method", "") == json::str(method);
        }
        return n;
    }

private:
    QStringList withPrefix(const QString &prefix) const
    {
        QStringList lines;
        for (const QString &line : log()) {
            if (line.startsWith(prefix))
                lines.append(line.mid(prefix.size()));
        }
        return lines;
    }

    QTemporaryDir m_dir;
};


// Ends test servers that a failed check left behind, so that no process outlives the test.
struct LeftoverReaper {
    QList<qint64> pids;
    ~LeftoverReaper()
    {
        for (qint64 pid : pids) {
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (test::processAlive(pid) && command.open(QIODevice::ReadOnly) && command.readAll().contains("test_mcp_server"))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
};

template<typename T>
McpException failureOf(QCoro::Task<T> task, std::chrono::milliseconds limit = 20s)
{
    try {
        test::await(std::move(task), limit);
    } catch (const McpException &e) {
        return e;
    }
    ADD_FAILURE() << "the task did not fail";
    return McpException(QString());
}

QString textOf(StdioMcpClient &client, const QString &tool, Json arguments = Json::object())
{
    return test::await(client.callTool(tool, std::move(arguments))).text;
}

} // namespace

TEST(StdioMcpClientTest, ShakesHandsListsAndCallsInTheWireFormat)
{
    ServerFixture server;
    qputenv("LUMAROQ_OWN_VARIABLE", "from the program");
    auto client = server.client({QStringLiteral("--banner")}, {},
                                {{QStringLiteral("LUMAROQ_EXTRA"), QStringLiteral("gr\u00fc\u00dfe")}});

    const auto tools = test::await(client->listTools());
    ASSERT_EQ(tools.size(), 11);
    EXPECT_EQ(tools.first().name, "echo");
    EXPECT_EQ(tools.first().description, "The echo tool");
    EXPECT_EQ(tools.last().name, "pid");

    EXPECT_EQ(textOf(*client, QStringLiteral("echo"), {{"text", "h\u00e9llo \u2192 w\u00f6rld"}}),
              QStringLiteral("h\u00e9llo \u2192 w\u00f6rld"));
    // The extra variables come on top of the program's own environment.
    EXPECT_EQ(textOf(*client, QStringLiteral("env"), {{"name", "LUMAROQ_EXTRA"}}), QStringLiteral("gr\u00fc\u00dfe"));
    EXPECT_EQ(textOf(*client, QStringLiteral("env"), {{"name", "LUMAROQ_OWN_VARIABLE"}}), "from the program");

    const QStringList expected = {
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"Lumaroq","version":"1"}}})",
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
        R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{}})",
        QString::fromUtf8(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"echo","arguments":{"text":"héllo → wörld"}}})"),
    };
    EXPECT_EQ(server.received().mid(0, 4), expected);
    test::await(client->stop());
}

TEST(StdioMcpClientTest, ReadsLinesWithEveryLineEnding)
{
    for (const char *ending : {"lf", "crlf", "cr"}) {
        SCOPED_TRACE(ending);
        ServerFixture server;
        auto client = server.client({QStringLiteral("--banner"), QStringLiteral("--eol=") + QLatin1String(ending)});
        EXPECT_EQ(test::await(client->listTools()).size(), 11);
        EXPECT_EQ(textOf(*client, QStringLiteral("echo"), {{"text", "one"}}), "one");
        EXPECT_EQ(textOf(*client, QStringLiteral("echo"), {{"text", "two"}}), "two");
        test::await(client->stop());
    }
}

TEST(StdioMcpClientTest, MatchesAnswersByIdAndSkipsWhatIsNoAnswer)
{
    // The server writes the lines as they are, with $ID replaced by the request's id.
    struct Case {
        const char *why;
        QStringList lines;
        const char *text;
    };
    const Case cases[] = {
        {"lines that are no messages, and an answer to an id never sent, change nothing",
         {"not json at all", "[1, 2]", "\"text\"", "   ",
          R"({"jsonrpc":"2.0","id":999,"result":{"content":[{"type":"text","text":"wrong"}]}})",
          R"({"jsonrpc":"2.0","method":"notifications/progress","params":{}})",
          R"({"jsonrpc":"2.0","id":$ID,"result":{"content":[{"type":"text","text":"right"}]}})"},
         "right"},
        {"an id that is a text of digits", {R"({"jsonrpc":"2.0","id":"$ID","result":{"content":[{"type":"text","text":"by text"}]}})"},
         "by text"},
        {"an error that is not an object is no error", {R"({"jsonrpc":"2.0","id":$ID,"error":"boom","result":{"content":[{"type":"text","text":"fine"}]}})"},
         "fine"},
        {"an answer without a result", {R"({"jsonrpc":"2.0","id":$ID})"}, ""},
        {"only the first answer to an id counts",
         {R"({"jsonrpc":"2.0","id":$ID,"result":{"content":[{"type":"text","text":"first"}]}})",
          R"({"jsonrpc":"2.0","id":$ID,"result":{"content":[{"type":"text","text":"second"}]}})"},
         "first"},
    };
    ServerFixture server;
    auto client = server.client({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Json lines = Json::array();
        for (const QString &line : c.lines)
            lines.push_back(json::str(line));
        EXPECT_EQ(textOf(*client, QStringLiteral("reply"), {{"lines", lines}}), QString::fromUtf8(c.text));
    }
    test::await(client->stop());
}

TEST(StdioMcpClientTest, ErrorAnswersBecomeFailuresWithTheirCode)
{
    struct Case {
        const char *why;
        const char *error;
        const char *message;
        std::optional<qint64> code;
    };
    const Case cases[] = {
        {"message and code", R"({"code":-32000,"message":"Tool exploded"})", "Tool exploded", -32000},
        {"no message, a code that is a text", R"({"code":"12"})", "MCP error", std::nullopt},
        {"a message that is no text", R"({"message":42,"code":1.5})", "42", std::nullopt},
    };
    ServerFixture server;
    auto client = server.client({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const std::string line = std::string(R"({"jsonrpc":"2.0","id":$ID,"error":)") + c.error + "}";
        const auto failure = failureOf(client->callTool(QStringLiteral("reply"), {{"lines", Json::array({line})}}));
        EXPECT_EQ(failure.message, QString::fromUtf8(c.message));
        EXPECT_EQ(failure.code, c.code);
        EXPECT_FALSE(failure.timedOut);
    }
    // An unknown tool is the server's own error answer.
    EXPECT_EQ(failureOf(client->callTool(QStringLiteral("nothing"), Json::object())).code, -32602);
    EXPECT_TRUE(client->isRunning());
    test::await(client->stop());
}

TEST(StdioMcpClientTest, AnswersPingsAndRefusesOtherServerRequests)
{
    ServerFixture server;
    auto client = server.client({});
    // The server sends a ping (id 7), a sampling request (id "s1") and a notification, and answers
    // with what came back.
    EXPECT_EQ(textOf(*client, QStringLiteral("ask_client")),
              QStringLiteral(R"({"jsonrpc":"2.0","id":7,"result":{}})"
                             "\n"
                             R"({"jsonrpc":"2.0","id":"s1","error":{"code":-32601,"message":"Method not found"}})"));
    // The server's notification got no answer.
    int answers = 0;
    for (const QString &line : server.received())
        answers += !line.contains(QStringLiteral("\"method\""));
    EXPECT_EQ(answers, 2);
    test::await(client->stop());
}

TEST(StdioMcpClientTest, ListsToolsPageByPage)
{
    struct Case {
        const char *why;
        const char *pages;
        QStringList names;
        int requests;
    };
    const Case cases[] = {
        {"entries without a text name are skipped; an empty cursor ends the listing",
         R"({"": {"tools": [{"name": "a"}, {"name": 5}, "x", {"description": "nameless"}], "nextCursor": "p2"},
             "p2": {"tools": [{"name": "b"}], "nextCursor": ""}})",
         {"a", "b"}, 2},
        {"a missing cursor ends it", R"({"": {"tools": [{"name": "a"}], "nextCursor": "p2"}, "p2": {"tools": [{"name": "b"}]}, "p3": {}})",
         {"a", "b"}, 2},
        {"a result that is no object ends it", R"({"": {"tools": [{"name": "a"}], "nextCursor": "p2"}, "p2": null})", {"a"}, 2},
        {"tools that are no list give none", R"({"": {"tools": {"name": "a"}, "nextCursor": "p2"}, "p2": {"tools": [{"name": "b"}]}})",
         {"b"}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ServerFixture server;
        auto client = server.client({QStringLiteral("--pages=") + QString::fromUtf8(c.pages)});
        QStringList names;
        for (const auto &tool : test::await(client->listTools()))
            names.append(tool.name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(server.count(QStringLiteral("tools/list")), c.requests);
        EXPECT_TRUE(server.received().contains(R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"cursor":"p2"}})"));
        test::await(client->stop());
    }

    // A server whose cursors never end is given up on.
    ServerFixture server;
    auto client = server.client(
        {QStringLiteral(R"(--pages={"": {"tools": [], "nextCursor": "again"}, "again": {"tools": [{"name": "a"}], "nextCursor": "again"}})")});
    // A thousand requests and answers, which a busy machine may well take a minute over.
    EXPECT_EQ(failureOf(client->listTools(), 120s).message, "tools/list did not end after 1000 pages.");
    EXPECT_EQ(server.count(QStringLiteral("tools/list")), 1000);
    test::await(client->stop());
}

TEST(StdioMcpClientTest, ReadsImagesBadBytesAndVeryLongLines)
{
    struct Case {
        const char *tool;
        Json arguments;
        QString text;
    };
    const Case cases[] = {
        {"image", Json::object(), QStringLiteral("A render\n[non-text content omitted]")},
        // A byte that is no UTF-8 is replaced; the answer still arrives.
        {"bad_utf8", Json::object(), QStringLiteral("a\uFFFDb")},
        {"long", {{"size", 3'000'000}}, QString(3'000'000, QLatin1Char('x'))},
    };
    ServerFixture server;
    auto client = server.client({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(textOf(*client, QString::fromUtf8(c.tool), c.arguments), c.text);
    }
    test::await(client->stop());
}

TEST(StdioMcpClientTest, ALineLongerThanTheLimitFailsTheCallsAndEndsTheServer)
{
    // Lines of 100,000 bytes at most; a text result puts some 70 bytes around its text.
    constexpr qsizetype limit = 100'000;
    ServerFixture server;
    LeftoverReaper reaper;
    auto client = server.client({}, {.callTimeout = 60s, .maxLineLength = limit});
    EXPECT_EQ(textOf(*client, QStringLiteral("long"), {{"size", limit - 100}}), QString(limit - 100, QLatin1Char('x')))
        << "a line under the limit arrives whole";
    ASSERT_EQ(server.pids(QStringLiteral("start")).size(), 1);
    const qint64 first = server.pids(QStringLiteral("start")).first();
    reaper.pids.append(first);

    auto waiting = client->callTool(QStringLiteral("slow"), {{"ms", 15000}});
    const auto failure = failureOf(client->callTool(QStringLiteral("long"), {{"size", 10 * limit}}));
    EXPECT_EQ(failure.message, "The MCP server wrote a line of more than 100000 bytes.");
    EXPECT_FALSE(failure.timedOut);
    EXPECT_EQ(failureOf(std::move(waiting)).message, failure.message)
        << "a server out of step cannot answer what waits either";
    EXPECT_FALSE(client->isRunning());
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(first); }, 10s));

    // The next call starts the server again.
    EXPECT_EQ(textOf(*client, QStringLiteral("echo"), {{"text", "again"}}), "again");
    EXPECT_EQ(server.pids(QStringLiteral("start")).size(), 2);
    reaper.pids.append(server.pids(QStringLiteral("start")).last());
    test::await(client->stop());
}

TEST(StdioMcpClientTest, ATimedOutCallIsCancelledAndItsLateAnswerDropped)
{
    ServerFixture server;
    // The limit leaves a busy machine time for the quick answer; the slow one comes only when let out.
    auto client = server.client({}, {.callTimeout = 5s});
    test::await(client->start());
    const QString letOut = QFileInfo(server.logPath()).absolutePath() + QStringLiteral("/let-out");

    // A quick answer overtakes the slow one that is still under way: answers match by id.
    auto slow = client->callTool(QStringLiteral("slow"), {{"until", letOut.toStdString()}});
    EXPECT_EQ(textOf(*client, QStringLiteral("echo"), {{"text", "quick"}}), "quick");
    const auto failure = failureOf(std::move(slow));
    EXPECT_TRUE(failure.timedOut);
    EXPECT_EQ(failure.message, "tools/call did not answer within 5 s.");
    EXPECT_EQ(failure.toString(), "McpException(tools/call did not answer within 5 s.)");
    EXPECT_STREQ(failure.what(), "McpException(tools/call did not answer within 5 s.)");
    EXPECT_TRUE(test::spinUntil([&] {
        return server.received().contains(
            R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":2,"reason":"timeout"}})");
    }));

    // The late answer comes ahead of the next one and finds nothing waiting.
    QFile(letOut).open(QIODevice::WriteOnly);
    ASSERT_TRUE(test::spinUntil([&] { return server.log().contains(QStringLiteral("answered 2")); }));
    EXPECT_EQ(textOf(*client, QStringLiteral("echo"), {{"text", "after"}}), "after");
    test::await(client->stop());
}

TEST(StdioMcpClientTest, AFailedInitializeEndsTheServer)
{
    struct Case {
        const char *mode;
        const char *message;
        std::optional<qint64> code;
        bool timedOut;
        std::chrono::milliseconds limit; // far above a loaded machine's start-up where the server answers
    };
    const Case cases[] = {
        {"error", "Cannot initialise", -32603, false, 20s},
        {"silent", "initialize did not answer within 0 s.", std::nullopt, true, 300ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        ServerFixture server;
        auto client = server.client({QStringLiteral("--initialize=") + QLatin1String(c.mode)},
                                    {.initializeTimeout = c.limit});
        const auto failure = failureOf(client->start());
        EXPECT_EQ(failure.message, c.message);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.timedOut, c.timedOut);
        EXPECT_FALSE(client->isRunning());
        ASSERT_EQ(server.pids(QStringLiteral("start")).size(), 1);
        const qint64 pid = server.pids(QStringLiteral("start")).first();
        EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(pid); }, 20s));
        EXPECT_EQ(server.count(QStringLiteral("notifications/initialized")), 0);

        // The next request tries again with a new process.
        failureOf(client->listTools());
        EXPECT_EQ(server.pids(QStringLiteral("start")).size(), 2);
    }
}

TEST(StdioMcpClientTest, AStartThatFailsSaysWhy)
{
    StdioMcpClient missing(QStringLiteral("/nonexistent/runner"), {}, {});
    const auto notStarted = failureOf(missing.listTools());
    EXPECT_TRUE(notStarted.message.startsWith("Could not start the MCP server: ")) << notStarted.message.toStdString();
    EXPECT_GT(notStarted.message.size(), QStringLiteral("Could not start the MCP server: ").size());
    EXPECT_FALSE(notStarted.timedOut);

    int starts = 0;
    StdioMcpClient refused(QStringLiteral("uv"), {}, {},
                           {.starter = [&](const QString &, const QStringList &, const ProcessEnvironment &,
                                           const QString &) -> std::unique_ptr<QProcess> {
                               ++starts;
                               throw std::runtime_error("no runner here");
                           }});
    EXPECT_EQ(failureOf(refused.callTool(QStringLiteral("echo"), Json::object())).message,
              "Could not start the MCP server: no runner here");
    EXPECT_EQ(failureOf(refused.start()).message, "Could not start the MCP server: no runner here");
    EXPECT_EQ(starts, 2); // a failed start is not kept
}

TEST(StdioMcpClientTest, AnExitFailsWaitingCallsAndTheNextCallStartsAgain)
{
    struct Case {
        const char *tool;
        Json arguments;
        const char *message;
    };
    const Case cases[] = {
        {"exit", {{"code", 1}}, "The MCP server exited (code 1)."},
        {"exit", {{"code", 0}}, "The MCP server exited (code 0)."},
        {"crash", Json::object(), "The MCP server exited (code -6)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        ServerFixture server;
        auto client = server.client({});
        test::await(client->start());
        auto waiting = client->callTool(QStringLiteral("slow"), {{"ms", 5000}});
        EXPECT_EQ(failureOf(client->callTool(QString::fromUtf8(c.tool), c.arguments)).message, c.message);
        EXPECT_EQ(failureOf(std::move(waiting)).message, c.message);
        EXPECT_FALSE(client->isRunning());

        EXPECT_EQ(textOf(*client, QStringLiteral("echo"), {{"text", "again"}}), "again");
        EXPECT_EQ(server.pids(QStringLiteral("start")).size(), 2);
        EXPECT_EQ(server.count(QStringLiteral("initialize")), 2);
        // Ids are never reused across restarts.
        EXPECT_TRUE(server.received().contains(
            R"({"jsonrpc":"2.0","id":4,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"Lumaroq","version":"1"}}})"));
        test::await(client->stop());
    }
}

TEST(StdioMcpClientTest, ConcurrentCallsShareOneStart)
{
    ServerFixture server;
    auto client = server.client({});
    auto both = [&]() -> QCoro::Task<QStringList> {
        auto one = client->callTool(QStringLiteral("echo"), {{"text", "one"}});
        auto two = client->callTool(QStringLiteral("echo"), {{"text", "two"}});
        const auto first = co_await std::move(one);
        const auto second = co_await std::move(two);
        co_return QStringList {first.text, second.text};
    };
    EXPECT_EQ(test::await(both()), QStringList({"one", "two"}));
    EXPECT_EQ(server.pids(QStringLiteral("start")).size(), 1);
    EXPECT_EQ(server.count(QStringLiteral("initialize")), 1);
    test::await(client->start()); // running: nothing more happens
    EXPECT_EQ(server.count(QStringLiteral("initialize")), 1);
    test::await(client->stop());
}

TEST(StdioMcpClientTest, StopFailsWaitingCallsAndEndsAServerThatLeavesAtOnce)
{
    ServerFixture server;
    // A grace far beyond what a stop takes on a busy machine, so that waiting it out shows.
    auto client = server.client({}, {.stopGrace = 60s});
    test::await(client->start());
    const qint64 pid = server.pids(QStringLiteral("start")).value(0);
    ASSERT_TRUE(test::processAlive(pid));
    auto waiting = client->callTool(QStringLiteral("slow"), {{"ms", 5000}});

    QElapsedTimer elapsed;
    elapsed.start();
    test::await(client->stop(), 90s);
    // The server ends when its input closes: no kill and no waiting out the grace.
    EXPECT_LT(elapsed.elapsed(), 30000);
    EXPECT_FALSE(test::processAlive(pid));
    const auto failure = failureOf(std::move(waiting));
    EXPECT_EQ(failure.message, "The MCP server was stopped.");
    EXPECT_FALSE(failure.timedOut);
    EXPECT_FALSE(client->isRunning());
    test::await(client->stop()); // nothing runs: nothing to do

    EXPECT_EQ(textOf(*client, QStringLiteral("echo"), {{"text", "back"}}), "back");
    test::await(client->stop());

    // A stop while the start is still under way fails that start.
    ServerFixture silentServer;
    auto silent = silentServer.client({QStringLiteral("--initialize=silent")});
    auto starting = silent->start();
    ASSERT_TRUE(test::spinUntil([&] { return !silentServer.pids(QStringLiteral("start")).isEmpty(); }));
    test::await(silent->stop());
    EXPECT_EQ(failureOf(std::move(starting)).message, "The MCP server was stopped.");
    EXPECT_FALSE(silent->isRunning());
    const qint64 silentPid = silentServer.pids(QStringLiteral("start")).value(0);
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(silentPid); }, 20s));
}

TEST(StdioMcpClientTest, StopKillsTheTreeOfAServerThatIgnoresItsInput)
{
    ServerFixture server;
    auto client = server.client({QStringLiteral("--ignore-stdin"), QStringLiteral("--spawn-child")},
                                {.callTimeout = 30s, .stopGrace = 300ms});
    test::await(client->start());
    ASSERT_TRUE(test::spinUntil([&] { return !server.pids(QStringLiteral("child")).isEmpty(); }));
    const qint64 pid = server.pids(QStringLiteral("start")).value(0);
    const qint64 child = server.pids(QStringLiteral("child")).value(0);
    const LeftoverReaper reaper {{pid, child}};
    ASSERT_TRUE(test::processAlive(pid));
    ASSERT_TRUE(test::processAlive(child));
    // More than a pipe holds: the request stays unwritten, and closing the input must not wait for it.
    auto waiting = client->callTool(QStringLiteral("echo"), {{"text", std::string(4'000'000, 'y')}});

    // A stop that waited for the unwritten request would never end; this one ends with the grace.
    QElapsedTimer elapsed;
    elapsed.start();
    test::await(client->stop(), 30s);
    EXPECT_LT(elapsed.elapsed(), 15000);
    EXPECT_EQ(failureOf(std::move(waiting)).message, "The MCP server was stopped.");
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(pid) && !test::processAlive(child); }, 20s));
}

TEST(StdioMcpClientTest, DroppingTheClientEndsTheServerTree)
{
    ServerFixture server;
    auto client = server.client({QStringLiteral("--ignore-stdin"), QStringLiteral("--spawn-child")});
    test::await(client->start());
    ASSERT_TRUE(test::spinUntil([&] { return !server.pids(QStringLiteral("child")).isEmpty(); }));
    const qint64 pid = server.pids(QStringLiteral("start")).value(0);
    const qint64 child = server.pids(QStringLiteral("child")).value(0);
    const LeftoverReaper reaper {{pid, child}};
    auto waiting = client->callTool(QStringLiteral("echo"), {{"text", "never read"}});

    client.reset();
    EXPECT_EQ(failureOf(std::move(waiting)).message, "The MCP server was stopped.");
    EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(pid) && !test::processAlive(child); }, 20s));
}

TEST(StdioMcpClientTest, ARunnerThatExitsTakesWhatItStartedWithIt)
{
    // A package runner that starts the server and exits on its own, leaving its children behind
    // with our pipes: the client sees the runner's exit and must end the rest of the tree.
    ServerFixture server;
    const QString folder = QFileInfo(server.logPath()).absolutePath();
    const QString leave = folder + QStringLiteral("/leave");
    struct Case {
        const char *why;
        QString script;
        bool handshake;
    };
    const Case cases[] = {
        {"it leaves a sleeper before any answer",
         QStringLiteral("sleep 30 &\necho \"child $!\" >> \"$LOG\"\nexit 0\n"), false},
        // Without job control a background command reads /dev/null; fd 3 hands it our pipe.
        {"it leaves a server that answered, with a child of its own",
         QStringLiteral("exec 3<&0\n\"$SERVER\" --log=\"$LOG\" --spawn-child <&3 3<&- &\nexec 3<&-\n"
                        "while [ ! -e \"$LEAVE\" ]; do sleep 0.05; done\nexit 3\n"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(server.logPath());
        QFile::remove(leave);
        const QString runner = folder + QStringLiteral("/runner.sh");
        QFile file(runner);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.script.toUtf8());
        file.close();
        StdioMcpClient client(QStringLiteral("/bin/sh"), {runner},
                              {{QStringLiteral("LOG"), server.logPath()},
                               {QStringLiteral("SERVER"), QStringLiteral(TEST_MCP_SERVER_PATH)},
                               {QStringLiteral("LEAVE"), leave}},
                              {.initializeTimeout = 10s});
        if (!c.handshake) {
            EXPECT_EQ(failureOf(client.start()).message, "The MCP server exited (code 0).");
        } else {
            test::await(client.start());
            ASSERT_TRUE(test::spinUntil([&] { return !server.pids(QStringLiteral("child")).isEmpty(); }));
            auto waiting = client.callTool(QStringLiteral("slow"), {{"ms", 20000}});
            QFile(leave).open(QIODevice::WriteOnly);
            EXPECT_EQ(failureOf(std::move(waiting)).message, "The MCP server exited (code 3).");
        }
        EXPECT_FALSE(client.isRunning());
        QList<qint64> left = server.pids(QStringLiteral("child")) + server.pids(QStringLiteral("start"));
        ASSERT_FALSE(left.isEmpty());
        const LeftoverReaper reaper {left};
        EXPECT_TRUE(test::spinUntil(
            [&] { return std::none_of(left.begin(), left.end(), [](qint64 pid) { return test::processAlive(pid); }); }, 20s));
    }
}
