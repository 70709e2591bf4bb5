// What a stop of the device link (at Quit, above all) leaves running: a poll or a claim whose answer
// comes after the stop runs nothing, a call that was running is ended and still answered, and neither
// commands nor servers start again until the link does.

#include "vexarin_ai/bridge/device_service.h"

#include "vexarin_ai/bridge/local_files/local_files_server.h"

#include "vexarin_ai/tests/bridge/device_service_fixture.h"
#include "devservice/device_routes.h"
#include "testing/async_test.h"
#include "testing/process_probe.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::spinUntil;

// A link whose folder and commands the test watches: each command it runs notes that it ran and
// leaves a process behind, a `sleep` of a duration no other process has.
class DeviceServiceStopTest : public test::DeviceServiceTest {
protected:
    void SetUp() override
    {
        DeviceServiceTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        mark = "300." + QByteArray::number(QRandomGenerator::global()->bounded(100000000, 999999999));
    }
    void TearDown() override
    {
        // Only what the code under test failed to end.
        for (const qint64 pid : test::processesWithArgument(mark))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    // Local files on over the folder: the link starts and polls at once.
    void startLink(DeviceService &s)
    {
        await(s.setLocalFilesEnabled(true));
        await(s.addWorkspace(dir.path()));
        ASSERT_TRUE(s.running());
    }

    Json command() const
    {
        const QString line = QStringLiteral("echo ran > ran.txt; sleep %1 >/dev/null 2>&1 &").arg(QString::fromLatin1(mark));
        return Json::object({{"command", json::str(line)}, {"cwd", json::str(dir.path())}});
    }
    DeviceCall commandCall() const
    {
        DeviceCall call;
        call.id = QStringLiteral("direct");
        call.server = QStringLiteral("files");
        call.tool = QStringLiteral("run_command");
        call.arguments = command();
        return call;
    }
    // The service's listing of one call of the command.
    std::string listing(const std::string &callId) const
    {
        Json call = Json::object({{"id", callId}, {"server", "files"}, {"tool", "run_command"}, {"nonce", "n"}});
        call["arguments"] = command();
        return Json::object({{"data", Json::array({call})}}).dump();
    }

    bool ran() const { return QFile::exists(dir.filePath(QStringLiteral("ran.txt"))); }
    bool leftRunning() const { return !test::processesWithArgument(mark).isEmpty(); }

    QTemporaryDir dir;
    QByteArray mark;
};

TEST_F(DeviceServiceStopTest, APollAnsweredAfterTheStopClaimsAndRunsNothingAndDoesNotComeAgain)
{
    // Only the poll the link starts with comes, so a poll armed again would still be armed at the end.
    pollInterval = 1h;
    heartbeatInterval = 1h;
    DeviceService &s = makeService();
    await(s.restore());
    const QString id = paired();
    const std::string callsPath = "/api/assistant/devices/" + id.toStdString() + "/calls";
    auto answer = devservice::ScriptedResponse::json(200, listing("late"));
    answer.hold = std::make_shared<devservice::AnswerHold>();
    stand().queue("GET", callsPath, answer);
    // What the service would answer a claim, were one sent.
    stand().queue("POST", "/api/assistant/device-calls/late/claim", devservice::ScriptedResponse::json(204, ""));
    startLink(s);
    // A request the stand-in recorded has taken its scripted answer and waits on the hold.
    ASSERT_TRUE(spinUntil([&] { return requestsTo(callsPath).size() == 1; }, 20s));
    ASSERT_TRUE(s.polling());

    await(s.stop());
    stand().release(*answer.hold);
    // The late answer has been handled once the poll has ended and nothing it took is in hand.
    ASSERT_TRUE(spinUntil([&] { return !s.polling() && s.inFlightCalls().isEmpty(); }, 20s));
    EXPECT_TRUE(requestsTo("/device-calls/late/").empty()) << "claimed or answered after the stop";
    EXPECT_FALSE(s.pollArmed()) << "the poll was armed again after the stop";
    EXPECT_EQ(requestsTo(callsPath).size(), 1u);
    EXPECT_FALSE(ran());
    EXPECT_TRUE(s.localFiles().runner().settled());
    EXPECT_FALSE(leftRunning());
}

TEST_F(DeviceServiceStopTest, ACallClaimedOnlyAfterTheStopDoesNotRunAndPostsNothing)
{
    pollInterval = 1h;
    heartbeatInterval = 1h;
    DeviceService &s = makeService();
    await(s.restore());
    const QString id = paired();
    stand().queue("GET", "/api/assistant/devices/" + id.toStdString() + "/calls",
                  devservice::ScriptedResponse::json(200, listing("held")));
    auto claim = devservice::ScriptedResponse::json(204, "");
    claim.hold = std::make_shared<devservice::AnswerHold>();
    stand().queue("POST", "/api/assistant/device-calls/held/claim", claim);
    startLink(s);
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/device-calls/held/claim").size() == 1; }, 20s));
    ASSERT_TRUE(s.inFlightCalls().contains(QStringLiteral("held")));

    await(s.stop());
    stand().release(*claim.hold);
    // The claim's answer has been handled once the call is out of hand; a result it posted would have
    // arrived before.
    ASSERT_TRUE(spinUntil([&] { return s.inFlightCalls().isEmpty(); }, 20s));
    EXPECT_TRUE(requestsTo("/device-calls/held/result").empty()) << "the service times the call out";
    EXPECT_FALSE(ran());
    EXPECT_TRUE(s.localFiles().runner().settled());
    EXPECT_FALSE(leftRunning());
}

TEST_F(DeviceServiceStopTest, ACallRunningAtTheStopIsEndedAndStillAnswered)
{
    DeviceService &s = makeService();
    await(s.restore());
    const QString id = paired();
    startLink(s);
    const QString line = QStringLiteral("echo $$ > shell.pid; exec sleep %1").arg(QString::fromLatin1(mark));
    const std::string callId = devservice::queueDeviceCall(
        stand(), *store, id.toStdString(), "files", "run_command",
        Json::object({{"command", json::str(line)}, {"cwd", json::str(dir.path())}}));
    ASSERT_TRUE(spinUntil([&] { return s.localFiles().runner().runningCount() == 1 && leftRunning(); }, 20s));

    await(s.stop());
    EXPECT_FALSE(leftRunning());
    ASSERT_TRUE(spinUntil([&] { return deviceCall(callId)["state"] == "answered"; }, 20s));
    EXPECT_EQ(deviceCall(callId)["result"], Json::parse(R"j({"ok":false,"content":"Exit code: 137\n(no output)"})j"));
}

TEST_F(DeviceServiceStopTest, CommandsRunAgainOnlyOnceTheLinkStartsAgain)
{
    DeviceService &s = makeService();
    await(s.restore());
    paired();
    startLink(s);
    await(s.stop());

    const ToolOutcome refused = await(s.execute(commandCall()));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, QStringLiteral("Local files error: The command was not started: the bridge has stopped."));
    EXPECT_FALSE(ran());

    // Turning local files off and on again starts the link again.
    await(s.setLocalFilesEnabled(false));
    EXPECT_FALSE(s.running());
    await(s.setLocalFilesEnabled(true));
    ASSERT_TRUE(s.running());
    const ToolOutcome outcome = await(s.execute(commandCall()));
    EXPECT_TRUE(outcome.ok) << outcome.text.toStdString();
    EXPECT_TRUE(ran());
    await(s.stop());
    EXPECT_FALSE(leftRunning());
}

TEST_F(DeviceServiceStopTest, ACallAfterTheStopStartsNoServerAndSendsNoServerList)
{
    toolsOf[QStringLiteral("blender")] = {test::tool("get_scene_info")};
    DeviceService &s = makeService();
    await(s.restore());
    paired();
    await(s.setServerEnabled(QStringLiteral("blender"), true));
    ASSERT_EQ(s.statusOf(QStringLiteral("blender")).state, BridgeServerState::running);
    await(s.stop());
    ASSERT_EQ(made_[QStringLiteral("blender")].size(), 1u);
    const std::shared_ptr<test::FakeServerSession> first = made_[QStringLiteral("blender")].front();
    EXPECT_TRUE(first->stopped);
    const int starts = first->starts;
    const size_t lists = requestsTo("/servers").size();

    DeviceCall call;
    call.id = QStringLiteral("c");
    call.server = QStringLiteral("blender");
    call.tool = QStringLiteral("get_scene_info");
    const ToolOutcome outcome = await(s.execute(call));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("The Blender server could not be started on this PC: unknown error"));
    EXPECT_EQ(made_[QStringLiteral("blender")].size(), 1u) << "a session was made after the stop";
    EXPECT_EQ(first->starts, starts);
    EXPECT_EQ(requestsTo("/servers").size(), lists) << "the server list was sent after the stop";
}

} // namespace
} // namespace lumaroq
