// The chat following a turn's server task: the task rule, the notices and how a polled turn ends.
#include "vexarin_ai/tests/features/chat/turn/chat_controller_fixture.h"
#include "vexarin_ai/tests/support/record_test_printers.h"

#include "testing/async_test.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::ChatControllerTest;
using test::FakeStream;
using test::taskWith;

GeneratedFile file(const char *id)
{
    GeneratedFile f;
    f.id = QString::fromLatin1(id);
    return f;
}

Source source(qint64 n)
{
    Source s;
    s.n = n;
    return s;
}

QStringList fileIds(const QList<GeneratedFile> &files)
{
    QStringList out;
    for (const auto &f : files)
        out.append(f.id);
    return out;
}

QList<qint64> numbers(const QList<Source> &sources)
{
    QList<qint64> out;
    for (const auto &s : sources)
        out.append(s.n);
    return out;
}

class ChatControllerTaskTest : public ChatControllerTest {
protected:
    // A turn handed over to task-1; its first request is out.
    FakeStream &pending()
    {
        FakeStream &stream = streaming();
        stream.push(ChatTaskEvent {"task-1", "m-2"});
        stream.push(ChatPendingEvent {"task-1"});
        EXPECT_EQ(service.taskFetches.size(), 1u);
        return stream;
    }

    // Answers the request that is out, then waits for the next one unless the poller stopped.
    void answerTask(const Task &task)
    {
        const size_t before = service.taskFetches.size();
        service.taskFetches.back()->result.complete(task);
        if (chat->poller() && !chat->poller()->stopped()) {
            EXPECT_TRUE(test::spinUntil([&] { return service.taskFetches.size() > before; }, 20s));
        }
    }
    void failTask(std::exception_ptr failure)
    {
        const size_t before = service.taskFetches.size();
        service.taskFetches.back()->result.fail(std::move(failure));
        if (chat->poller() && !chat->poller()->stopped()) {
            EXPECT_TRUE(test::spinUntil([&] { return service.taskFetches.size() > before; }, 20s));
        }
    }

    std::vector<TurnNoticeKind> kinds() const
    {
        std::vector<TurnNoticeKind> out;
        for (const auto &n : notices.notices)
            out.push_back(n.kind);
        return out;
    }
};

TEST_F(ChatControllerTaskTest, TheTurnEndsWhenBothTheStreamAndTheTaskHaveEnded)
{
    for (const bool streamEndsFirst : {true, false}) {
        SCOPED_TRACE(streamEndsFirst ? "the stream ends first" : "the task ends first");
        service = {};
        finished = 0;
        ChatController &c = make();
        FakeStream &stream = pending();
        Task done = taskWith(TaskStatus::succeeded, "succeeded");
        done.message = test::answerMessage("m-2", "Result");
        if (streamEndsFirst) {
            stream.end();
            EXPECT_EQ(sent, std::optional<bool>(true)) << "the send ends with the stream";
            EXPECT_TRUE(c.busy()) << "while the task runs";
            EXPECT_FALSE(c.canSend());
            EXPECT_EQ(finished, 0);
            answerTask(done);
        } else {
            answerTask(done);
            EXPECT_EQ(finished, 0) << "the stream is still open";
            stream.end();
        }
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(c.busy());
        EXPECT_EQ(answer().content, "Result");
        EXPECT_TRUE(c.turnRecord("m-2"));
        EXPECT_TRUE(service.fetches.empty()) << "the task gave the final message";
        EXPECT_EQ(kinds(), std::vector<TurnNoticeKind>({TurnNoticeKind::taskSucceeded}))
            << "a turn that went on as a task has no answer notice";
        notices.notices.clear();
        chat.reset();
    }
}

TEST_F(ChatControllerTaskTest, TasksAnnounceEachStatusChangeOnce)
{
    make();
    FakeStream &stream = pending();
    stream.end();
    Task running = taskWith(TaskStatus::running, "running");
    answerTask(running);
    answerTask(running);
    failTask(test::httpFailure(500));
    answerTask(running);
    EXPECT_TRUE(notices.notices.empty());
    Task waiting = taskWith(TaskStatus::awaitingApproval, "awaiting_approval");
    waiting.approval = Approval {};
    waiting.approval->tool = "write_file";
    answerTask(waiting);
    answerTask(running);
    answerTask(waiting);
    ASSERT_EQ(notices.notices.size(), 2u) << "the second approval is announced too";
    EXPECT_EQ(notices.notices[0].kind, TurnNoticeKind::approval);
    EXPECT_EQ(notices.notices[0].tool, std::optional<QString>("write_file"));
    answerTask(taskWith(TaskStatus::failed, "failed"));
    EXPECT_EQ(notices.notices.back().kind, TurnNoticeKind::taskFailed);
}

TEST_F(ChatControllerTaskTest, TerminalTasksWithoutAMessageMarkTheAnswer)
{
    struct Case { const char *why; TaskStatus status; const char *raw; MessageStatus expected; size_t notices; };
    const Case cases[] = {
        {"succeeded", TaskStatus::succeeded, "succeeded", MessageStatus::complete, 1},
        {"failed", TaskStatus::failed, "failed", MessageStatus::error, 1},
        {"cancelled announces nothing", TaskStatus::cancelled, "cancelled", MessageStatus::error, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service = {};
        finished = 0;
        notices.notices.clear();
        ChatController &controller = make();
        pending().end();
        answerTask(taskWith(c.status, c.raw));
        EXPECT_EQ(answer().id, "m-2");
        EXPECT_EQ(answer().status, c.expected);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(service.fetches.size(), 1u) << "without a final message the conversation is reloaded";
        EXPECT_EQ(notices.notices.size(), c.notices);
        EXPECT_FALSE(controller.busy());
        chat.reset();
    }
}

TEST_F(ChatControllerTaskTest, FilesAndSourcesShownWhileRunningSurviveTheFinalMessage)
{
    make();
    pending().end();
    Task running = taskWith(TaskStatus::running, "running");
    running.files = {file("f1")};
    running.sources = {source(3), source(1)};
    answerTask(running);
    EXPECT_EQ(fileIds(answer().files), QStringList({"f1"}));
    EXPECT_EQ(numbers(answer().sources), QList<qint64>({1, 3}));
    running.files = {file("f1"), file("f2")};
    running.sources = {source(2)};
    answerTask(running);
    EXPECT_EQ(fileIds(answer().files), QStringList({"f1", "f2"}));
    EXPECT_EQ(numbers(answer().sources), QList<qint64>({1, 2, 3}));

    Task done = taskWith(TaskStatus::succeeded, "succeeded");
    done.message = test::answerMessage("m-2", "Here");
    done.message->files = {file("f3")};
    done.files = {file("f4"), file("f1")};
    answerTask(done);
    EXPECT_EQ(fileIds(answer().files), QStringList({"f3", "f1", "f2", "f4"}));
    EXPECT_EQ(numbers(answer().sources), QList<qint64>({1, 2, 3}));
}

// A final message that names no id keeps the answer's, so the turn's record is kept under it.
TEST_F(ChatControllerTaskTest, AFinalMessageWithoutAnIdKeepsTheAnswersId)
{
    ChatController &c = make();
    pending().end();
    Task done = taskWith(TaskStatus::succeeded, "succeeded");
    done.message = test::answerMessage("", "Here");
    answerTask(done);
    EXPECT_EQ(answer().id, "m-2");
    EXPECT_EQ(answer().content, "Here");
    EXPECT_TRUE(c.turnRecord("m-2"));
}

// Stopping a turn that went on as a task ends its stream only: the service goes on with the task,
// so the chat keeps following it and stays busy until it ends.
TEST_F(ChatControllerTaskTest, StopDuringAPendingTaskKeepsFollowingTheTask)
{
    ChatController &c = make();
    FakeStream &stream = pending();
    c.stop();
    EXPECT_TRUE(stream.aborted());
    EXPECT_EQ(sent, std::optional<bool>(true)) << "the send ends with the stream";
    EXPECT_TRUE(c.busy());
    EXPECT_FALSE(c.canSend()) << "the service still holds the conversation";
    EXPECT_FALSE(c.poller()->stopped());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(service.fetches.empty()) << "nothing is reloaded yet";

    Task waiting = taskWith(TaskStatus::awaitingApproval, "awaiting_approval");
    waiting.approval = Approval {};
    answerTask(waiting);
    ASSERT_TRUE(c.task());
    EXPECT_TRUE(c.task()->approval) << "an approval the task waits for is still offered";

    Task done = taskWith(TaskStatus::succeeded, "succeeded");
    done.message = test::answerMessage("m-2", "Result");
    answerTask(done);
    EXPECT_FALSE(c.busy());
    EXPECT_TRUE(c.canSend());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(answer().content, "Result");
    EXPECT_EQ(answer().status, MessageStatus::complete);
    EXPECT_TRUE(c.turnRecord("m-2"));
    EXPECT_EQ(kinds(), std::vector<TurnNoticeKind>({TurnNoticeKind::approval, TurnNoticeKind::taskSucceeded}));
}

// A task that had already ended when the user stops finishes the turn at once.
TEST_F(ChatControllerTaskTest, StopAfterTheTaskEndedFinishesTheTurn)
{
    ChatController &c = make();
    pending();
    Task done = taskWith(TaskStatus::succeeded, "succeeded");
    done.message = test::answerMessage("m-2", "Result");
    answerTask(done);
    EXPECT_TRUE(c.busy()) << "the stream is still open";
    c.stop();
    EXPECT_FALSE(c.busy());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(answer().content, "Result");
    EXPECT_TRUE(service.fetches.empty()) << "the task gave the final message";
}

// Turned away while the task waited for an approval: the chat is no longer busy and offers no
// approval it cannot send.
TEST_F(ChatControllerTaskTest, APollerTurnedAwayEndsTheTurn)
{
    for (const int status : {401, 403, 404}) {
        SCOPED_TRACE(status);
        service = {};
        finished = 0;
        ChatController &c = make();
        pending().end();
        Task waiting = taskWith(TaskStatus::awaitingApproval, "awaiting_approval");
        waiting.approval = Approval {};
        answerTask(waiting);
        ASSERT_TRUE(c.task());
        failTask(test::httpFailure(status));
        EXPECT_FALSE(c.busy());
        EXPECT_FALSE(c.task()) << "no approval is offered any more";
        EXPECT_FALSE(c.currentMessageId());
        EXPECT_EQ(finished, 0) << "the turn did not finish";
        EXPECT_EQ(answer().status, MessageStatus::pending) << "the answer keeps its last state";
        EXPECT_EQ(service.taskFetches.size(), 2u);
        chat.reset();
    }
}

TEST_F(ChatControllerTaskTest, ANewTurnDisposesTheOldPoller)
{
    ChatController &c = make();
    pending().end();
    answerTask(taskWith(TaskStatus::succeeded, "succeeded"));
    ASSERT_TRUE(c.task());
    service.fetches.back()->result.complete(Conversation {});
    streaming("again");
    EXPECT_FALSE(c.task()) << "the new turn has no task until it polls one";
}

} // namespace
} // namespace lumaroq
