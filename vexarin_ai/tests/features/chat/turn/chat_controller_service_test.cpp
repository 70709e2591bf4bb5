// Whole turns of the chat against the in-process stand-in service over HTTP: signed in the way the
// program signs in, with the stand-in's scripted assistant answering.
#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/api/http_transport.h"
#include "vexarin_ai/api/sse_parser.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/tests/support/all_answered.h"
#include "vexarin_ai/tests/support/assistant_api_fixture.h"
#include "vexarin_ai/tests/support/chat_controller_service_fixture.h"
#include "vexarin_ai/tests/support/chat_fakes.h"
#include "vexarin_ai/tests/support/record_test_printers.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "devservice/assistant_script.h"
#include "devservice/dev_service.h"
#include "devservice/device_routes.h"
#include "platform/secure_storage/in_memory_secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_kit/api/vexarin_error_text.h"
#include "vexarin_kit/session/vexarin_secure_store.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::spin;
using test::spinUntil;

using test::ChatControllerServiceTest;

TEST_F(ChatControllerServiceTest, TheDefaultAnswerStreamsInDeltasWithAReceiptAndItsMessage)
{
    ChatController &c = newChat();
    int changes = 0;
    QObject::connect(&c, &ChatController::changed, [&] { ++changes; });
    ASSERT_TRUE(await(c.send("  Explain compound interest ")));
    ASSERT_TRUE(c.conversationId());

    const auto posts = requestsTo("POST", "/messages");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/api/assistant/conversations/" + c.conversationId()->toStdString() + "/messages");
    EXPECT_EQ(posts[0].body, R"({"content":"Explain compound interest"})");
    EXPECT_EQ(posts[0].header("Authorization"), "Bearer " + session.current->accessToken.toStdString());

    ASSERT_EQ(c.messages().size(), 2);
    const Message &answer = c.messages().back();
    EXPECT_TRUE(answer.id.startsWith("msg-")) << "the message event named it";
    EXPECT_EQ(answer.status, MessageStatus::complete);
    for (const char *part : {"**compound interest**", "$(1 + r)^n$", "$$\nA = P", "- $P$", "| Year |", "```python", "[1]"})
        EXPECT_TRUE(answer.content.contains(QString::fromUtf8(part))) << part;
    ASSERT_TRUE(answer.receipt);
    EXPECT_EQ(answer.receipt->steps, 1);
    ASSERT_EQ(answer.sources.size(), 1);
    EXPECT_TRUE(answer.sources[0].link());
    EXPECT_GT(changes, 50) << "one change per small delta";
    EXPECT_FALSE(c.busy());
    EXPECT_EQ(accountRefreshes, 1);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].kind, TurnNoticeKind::answer);
    EXPECT_EQ(notices.notices[0].text, answer.content);

    // The service kept the exchange: a chat opened on it shows the same.
    ChatController &reopened = newChat(c.conversationId());
    ASSERT_TRUE(spinUntil([&] { return !reopened.loading() && reopened.messages().size() == 2; }));
    EXPECT_EQ(reopened.messages().back().content, answer.content);
    EXPECT_EQ(reopened.title(), "Explain compound interest");
}

TEST_F(ChatControllerServiceTest, ANewChatInAProjectRefreshesTheProjectsListOnceItIsCreated)
{
    {
        std::lock_guard guard(service.stateMutex());
        store->projects.push_back({{"id", 7001}, {"name", "Garden"}, {"instructions", nullptr}, {"files", Json::array()}});
    }
    ProjectsController projects(*api);
    ChatContext context {*api, &notices, [this] { ++accountRefreshes; }};
    context.projects = &projects;
    auto listLoads = [&] { return requestsTo("GET", "/api/assistant/projects").size(); };

    ChatController *outside = newChatController(context, std::nullopt);
    controllers.push_back(outside);
    ASSERT_TRUE(await(outside->send("Hello")));
    // Whatever the turn set off has been sent, and its answer has come.
    EXPECT_TRUE(test::settleEvents());
    EXPECT_TRUE(spinUntil([&] { return test::allAnswered(http); }));
    EXPECT_EQ(listLoads(), 0u) << "a chat outside any project leaves the list alone";

    ChatController *inside = newChatController(context, std::nullopt, QStringLiteral("7001"));
    controllers.push_back(inside);
    ASSERT_TRUE(await(inside->send("Plan the beds")));
    ASSERT_TRUE(spinUntil([&] { return listLoads() == 1 && !projects.loading(); }));
    ASSERT_TRUE(projects.byId(QStringLiteral("7001")));
    EXPECT_EQ(projects.byId(QStringLiteral("7001"))->conversationCount, 1) << "the new conversation is counted";
}

TEST_F(ChatControllerServiceTest, RefusalsErrorsAndBrokenStreams)
{
    struct Case {
        const char *script;
        bool reached;
        bool error;
        bool balance;
        bool freeLimit;
        int messages;
        MessageStatus status;
    };
    const Case cases[] = {
        {"error", true, false, false, false, 2, MessageStatus::error},
        {"balance", false, false, true, false, 0, MessageStatus::error},
        {"free-limit", false, false, false, true, 0, MessageStatus::error},
        {"cut", true, true, false, false, 2, MessageStatus::error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        ChatController &chat = newChat();
        const QString text = QStringLiteral("/") + QString::fromLatin1(c.script) + QStringLiteral(" now");
        EXPECT_EQ(await(chat.send(text)), c.reached);
        EXPECT_EQ(bool(chat.error()), c.error);
        EXPECT_EQ(chat.insufficientBalance(), c.balance);
        EXPECT_EQ(chat.freeLimitReached(), c.freeLimit);
        EXPECT_EQ(chat.freeLimitScope(), c.freeLimit ? std::optional<QString>("monthly") : std::nullopt);
        ASSERT_EQ(chat.messages().size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(chat.messages().back().status, c.status);
            EXPECT_FALSE(chat.messages().back().content.isEmpty());
            // The turn is over, broken or not: the answer is final and offers its actions.
            EXPECT_FALSE(chat.busy());
            EXPECT_FALSE(chat.currentMessageId());
            EXPECT_TRUE(chat.canRegenerate(chat.messages().back()));
            EXPECT_TRUE(chat.canFork(chat.messages().back()));
        }
        if (std::string_view(c.script) == "error") {
            EXPECT_EQ(chat.messages().back().content, "The model could not finish this answer.");
        }
        EXPECT_TRUE(chat.conversationId()) << "the conversation was created before the refusal";
    }
}

TEST_F(ChatControllerServiceTest, AnAnswerWithALinePastTheLimitEndsAsAnInvalidResponse)
{
    // A data line past the limit, then an answer that must never arrive.
    const std::string tooLong = "event: delta\ndata: {\"text\":\""
        + std::string(size_t(SseParser::defaultMaxLength), 'x') + "\"}\n\n";
    struct Case { const char *why; std::vector<devservice::Piece> before; bool reached; int messages; };
    const Case cases[] = {
        {"after the answer began", {{devservice::sseEvent("delta", R"({"text":"Partial"})")}}, true, 4},
        {"as the first event", {}, false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ChatController &chat = newChat();
        ASSERT_TRUE(await(chat.send("Hello")));
        const std::string path = "/api/assistant/conversations/" + chat.conversationId()->toStdString() + "/messages";
        std::vector<devservice::Piece> pieces = c.before;
        pieces.push_back({tooLong});
        for (int i = 0; i < 10; ++i)
            pieces.push_back({devservice::sseEvent("delta", R"({"text":" late"})"), 100ms});
        pieces.push_back({devservice::sseEvent("done", "{}")});
        auto response = devservice::ScriptedResponse::stream(pieces);
        auto sent = std::make_shared<std::atomic<int>>(-1);
        response.onReaderGone = [sent](size_t n) { *sent = int(n); };
        service.queue("POST", path, response);

        EXPECT_EQ(await(chat.send("And now?")), c.reached);
        ASSERT_TRUE(chat.error());
        try {
            std::rethrow_exception(chat.error());
        } catch (const VexarinApiException &e) {
            EXPECT_EQ(e.failure, VexarinApiFailure::invalidResponse);
            EXPECT_EQ(VexarinErrorText::english().of(e), VexarinErrorText::english().server);
        } catch (...) {
            ADD_FAILURE() << "not a service failure";
        }
        EXPECT_FALSE(chat.busy());
        EXPECT_FALSE(chat.streaming());
        ASSERT_EQ(chat.messages().size(), c.messages);
        if (c.reached) {
            EXPECT_EQ(chat.messages().back().content, "Partial");
            EXPECT_EQ(chat.messages().back().status, MessageStatus::error);
        }
        EXPECT_TRUE(spinUntil([&] { return *sent >= 0; }, 20s)) << "the stream was closed";
        EXPECT_LT(*sent, int(pieces.size()) - 1) << "the rest of the answer was never read";
    }
}

TEST_F(ChatControllerServiceTest, StopEndsTheStreamOnTheWire)
{
    ChatController &c = newChat();
    std::optional<bool> sent;
    test::keep(c.send("/slow tell me"), &sent);
    ASSERT_TRUE(spinUntil([&] { return c.streaming() && !c.messages().isEmpty() && !c.messages().back().content.isEmpty(); }));
    c.stop();
    EXPECT_EQ(sent, std::optional<bool>(true));
    EXPECT_FALSE(c.streaming());
    EXPECT_EQ(c.messages().back().status, MessageStatus::complete);
    const QString kept = c.messages().back().content;
    EXPECT_TRUE(spinUntil([&] {
        const auto posts = requestsTo("POST", "/messages");
        return !posts.empty() && posts.back().clientWentAway;
    }, 20s)) << "the service saw the reader leave";
    test::spin(300ms);
    EXPECT_EQ(c.messages().back().content, kept) << "nothing more arrives";

    // The service stopped with its reader and kept what it had sent: the next turn's reload and a
    // chat opened later show the stopped answer as the user saw it.
    const QString stoppedId = c.messages().back().id;
    next("task");
    ASSERT_TRUE(await(c.send("And a table?")));
    ASSERT_TRUE(spinUntil([&] { return !c.busy(); }, 20s));
    ASSERT_TRUE(spinUntil([&] { return c.messages().size() == 4 && c.messages().back().id.startsWith("msg-")
                                       && c.messages().back().status == MessageStatus::complete; }));
    EXPECT_EQ(c.messages()[1].id, stoppedId);
    EXPECT_EQ(c.messages()[1].content, kept);
    ChatController &reopened = newChat(c.conversationId());
    ASSERT_TRUE(spinUntil([&] { return !reopened.loading() && reopened.messages().size() == 4; }));
    EXPECT_EQ(reopened.messages()[1].content, kept);
    EXPECT_EQ(reopened.messages()[1].status, MessageStatus::complete);
}

TEST_F(ChatControllerServiceTest, TurnsThatGoOnAsTasksArePolledToTheirEnd)
{
    struct Case { const char *script; TaskStatus last; MessageStatus status; const char *content; TurnNoticeKind notice; };
    const Case cases[] = {
        {"task", TaskStatus::succeeded, MessageStatus::complete, "The table is ready", TurnNoticeKind::taskSucceeded},
        {"task-fail", TaskStatus::failed, MessageStatus::error, "The task failed", TurnNoticeKind::taskFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        notices.notices.clear();
        ChatController &chat = newChat();
        EXPECT_TRUE(await(chat.send(QStringLiteral("/") + QString::fromLatin1(c.script))));
        EXPECT_TRUE(chat.busy()) << "the task goes on after the stream";
        const QString answerId = chat.currentMessageId().value_or(QString());
        ASSERT_TRUE(spinUntil([&] { return !chat.busy(); }, 20s));
        ASSERT_TRUE(chat.task());
        EXPECT_EQ(chat.task()->status, c.last);
        ASSERT_TRUE(spinUntil([&] { return chat.messages().back().status != MessageStatus::pending; }));
        EXPECT_EQ(chat.messages().back().id, answerId);
        EXPECT_EQ(chat.messages().back().status, c.status);
        EXPECT_TRUE(chat.messages().back().content.contains(QString::fromLatin1(c.content)))
            << chat.messages().back().content.toStdString();
        ASSERT_TRUE(chat.turnRecord(answerId));
        EXPECT_EQ(chat.turnRecord(answerId)->task.status, c.last);
        ASSERT_FALSE(notices.notices.empty());
        EXPECT_EQ(notices.notices.back().kind, c.notice);
        EXPECT_FALSE(chat.messages().back().content.contains("carry on as a task"))
            << "the task's final message took the place of the hand-over";
        if (c.last == TaskStatus::succeeded) {
            EXPECT_EQ(chat.messages().back().files.size(), 1) << "the file shown while it ran stays";
            EXPECT_EQ(chat.messages().back().sources.size(), 2);
        }
        EXPECT_GE(requestsTo("GET", "/assistant/tasks/").size(), 3u);

        // The service keeps the answer as it ended: opened again, it reads the same, with every
        // source it cited and the file it made.
        ChatController &reopened = newChat(chat.conversationId());
        ASSERT_TRUE(spinUntil([&] { return !reopened.loading() && reopened.messages().size() == 2; }));
        const Message &kept = reopened.messages().back();
        EXPECT_EQ(kept.content, chat.messages().back().content);
        EXPECT_EQ(kept.status, c.status);
        if (c.last == TaskStatus::succeeded) {
            ASSERT_EQ(kept.sources.size(), 2);
            EXPECT_EQ(kept.sources[0].n, 1);
            EXPECT_EQ(kept.sources[1].n, 2) << "the source its text cites as [2]";
            EXPECT_EQ(kept.files.size(), 1);
        }
    }
}

TEST_F(ChatControllerServiceTest, ATaskStopsToWaitForAnApproval)
{
    ChatController &c = newChat();
    EXPECT_TRUE(await(c.send("/approval write my notes")));
    ASSERT_TRUE(spinUntil([&] { return c.task() && c.task()->status == TaskStatus::awaitingApproval; }, 20s));
    ASSERT_TRUE(c.task()->approval);
    EXPECT_EQ(c.task()->approval->tool, "write_file");
    EXPECT_EQ(c.task()->approval->server, "local-files");
    EXPECT_TRUE(c.busy());
    ASSERT_FALSE(notices.notices.empty());
    EXPECT_EQ(notices.notices.back().kind, TurnNoticeKind::approval);
    EXPECT_EQ(notices.notices.back().tool, std::optional<QString>("write_file"));
    // A poll goes out only once the one before it was answered: two more mean the first of them was applied.
    const size_t polls = requestsTo("GET", "/assistant/tasks/").size();
    EXPECT_TRUE(spinUntil([&] { return requestsTo("GET", "/assistant/tasks/").size() >= polls + 2; }, 20s))
        << "it keeps asking while it waits";
    EXPECT_EQ(notices.notices.size(), 1u) << "the approval is announced once";
}

// The whole path from the assistant to the PC and back: the task asks the paired device's local
// files server for a listing and a write through the device-call queue.
TEST_F(ChatControllerServiceTest, ADeviceTaskListsAndWritesInTheWorkspace)
{
    QTemporaryDir workspace;
    ASSERT_TRUE(workspace.isValid());
    QFile seed(workspace.filePath(QStringLiteral("budget-2027.xlsx")));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("numbers");
    seed.close();

    VexarinSecureStore keys(std::make_shared<InMemorySecureStorage>());
    DeviceServiceOptions options;
    options.accountKey = QStringLiteral("acct-1");
    options.hostName = QStringLiteral("Test PC");
    options.pollInterval = 30ms;
    options.probe = [](int) -> QCoro::Task<bool> { co_return false; };
    DeviceService device(*api, keys, baseUrl(), httpTransport(http), options);
    await(device.restore());
    await(device.pair());
    ASSERT_TRUE(device.device());
    await(device.setLocalFilesEnabled(true));
    await(device.addWorkspace(workspace.path()));
    ASSERT_TRUE(device.running());

    const QString notePath = workspace.filePath(QStringLiteral("vexarin-notes.md"));
    const auto writeCalls = [&] {
        std::lock_guard guard(service.stateMutex());
        return std::count_if(store->deviceCalls.begin(), store->deviceCalls.end(),
                             [](const Json &call) { return call.value("tool", "") == "write_file"; });
    };

    // Denied: nothing is written, and the task ends cancelled with its final message.
    ChatController &denied = newChat();
    EXPECT_TRUE(await(denied.send("/device what is in my folder?")));
    ASSERT_TRUE(spinUntil([&] { return denied.task() && denied.task()->status == TaskStatus::awaitingApproval; }, 10000ms));
    denied.reject();
    ASSERT_TRUE(spinUntil([&] { return !denied.busy(); }, 20s));
    EXPECT_EQ(denied.task()->status, TaskStatus::cancelled);
    EXPECT_EQ(denied.messages().back().status, MessageStatus::error);
    EXPECT_TRUE(denied.messages().back().content.contains("Cancelled")) << denied.messages().back().content.toStdString();
    EXPECT_EQ(writeCalls(), 0);
    EXPECT_FALSE(QFile::exists(notePath));

    ChatController &c = newChat();
    EXPECT_TRUE(await(c.send("/device what is in my folder?")));
    // The write waits for the user's approval, with what it would write, before the PC gets it.
    ASSERT_TRUE(spinUntil([&] { return c.task() && c.task()->status == TaskStatus::awaitingApproval; }, 10000ms));
    ASSERT_TRUE(c.task()->approval);
    const Approval approval = *c.task()->approval;
    EXPECT_EQ(approval.server, "local-files");
    EXPECT_EQ(approval.tool, "write_file");
    EXPECT_EQ(approval.arguments.value("path", ""), "vexarin-notes.md");
    EXPECT_NE(approval.arguments.value("content", "").find("budget-2027.xlsx"), std::string::npos);
    // Each poll moves the stand-in's task on, and goes out only once the one before it was answered: with three
    // more out, two were answered, and a write that did not wait for the approval would be queued by now.
    const size_t polls = requestsTo("GET", "/assistant/tasks/").size();
    ASSERT_TRUE(spinUntil([&] { return requestsTo("GET", "/assistant/tasks/").size() >= polls + 3; }, 20s));
    EXPECT_EQ(writeCalls(), 0) << "nothing is queued for the PC before the approval";
    EXPECT_FALSE(QFile::exists(notePath));
    c.approve();
    ASSERT_TRUE(spinUntil([&] { return !c.busy(); }, 10000ms));
    ASSERT_TRUE(c.task());
    EXPECT_EQ(c.task()->status, TaskStatus::succeeded) << c.messages().back().content.toStdString();
    const QString content = c.messages().back().content;
    EXPECT_TRUE(content.contains("budget-2027.xlsx")) << content.toStdString();
    EXPECT_TRUE(content.contains("vexarin-notes.md")) << content.toStdString();

    QFile note(notePath);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly)) << "the PC wrote the note";
    EXPECT_TRUE(note.readAll().contains("budget-2027.xlsx"));
    ASSERT_EQ(c.task()->steps.size(), 2);
    EXPECT_EQ(c.task()->steps[0].tool, std::optional<QString>("list_dir"));
    EXPECT_EQ(c.task()->steps[1].status, StepStatus::ok);
    await(device.stop());
}

// A PC whose link stopped (local files switched off) never takes the task's call: the chat waits for
// the computer, busy, until the service times the call out; the task then fails and the chat is free.
TEST_F(ChatControllerServiceTest, ATaskWaitingOnAPcThatStoppedPollingEndsWhenTheServiceTimesItsCallOut)
{
    QTemporaryDir workspace;
    ASSERT_TRUE(workspace.isValid());
    const auto clock = std::make_shared<std::atomic<std::time_t>>(std::time(nullptr));
    {
        std::lock_guard guard(service.stateMutex());
        store->clock = [clock] { return clock->load(); };
    }
    VexarinSecureStore keys(std::make_shared<InMemorySecureStorage>());
    DeviceServiceOptions options;
    options.accountKey = QStringLiteral("acct-1");
    options.hostName = QStringLiteral("Test PC");
    options.pollInterval = 30ms;
    options.probe = [](int) -> QCoro::Task<bool> { co_return false; };
    DeviceService device(*api, keys, baseUrl(), httpTransport(http), options);
    await(device.restore());
    await(device.pair());
    ASSERT_TRUE(device.device());
    await(device.setLocalFilesEnabled(true));
    await(device.addWorkspace(workspace.path()));
    ASSERT_TRUE(device.running());
    await(device.setLocalFilesEnabled(false));
    ASSERT_FALSE(device.running());
    const size_t claims = requestsTo("POST", "/claim").size();

    ChatController &c = newChat();
    EXPECT_TRUE(await(c.send("/device what is in my folder?")));
    ASSERT_TRUE(spinUntil([&] { return c.task() && c.task()->status == TaskStatus::awaitingDevice; }, 10000ms));
    const size_t polls = requestsTo("GET", "/assistant/tasks/").size();
    ASSERT_TRUE(spinUntil([&] { return requestsTo("GET", "/assistant/tasks/").size() >= polls + 3; }, 20s));
    EXPECT_TRUE(c.busy()) << "it waits for the computer";
    EXPECT_FALSE(c.canSend());
    EXPECT_EQ(c.task()->status, TaskStatus::awaitingDevice);

    *clock += 300;
    ASSERT_TRUE(spinUntil([&] { return !c.busy(); }, 20s)) << "the call timed out on the service";
    ASSERT_TRUE(c.task());
    EXPECT_EQ(c.task()->status, TaskStatus::failed);
    EXPECT_TRUE(c.canSend());
    const Message &answer = c.messages().back();
    EXPECT_EQ(answer.status, MessageStatus::error);
    EXPECT_TRUE(answer.content.contains("did not answer in time")) << answer.content.toStdString();
    ASSERT_FALSE(c.task()->steps.isEmpty());
    EXPECT_EQ(c.task()->steps[0].status, StepStatus::error);
    ASSERT_FALSE(notices.notices.empty());
    EXPECT_EQ(notices.notices.back().kind, TurnNoticeKind::taskFailed);
    EXPECT_EQ(requestsTo("POST", "/claim").size(), claims) << "the PC never took it";
}

} // namespace
} // namespace lumaroq
