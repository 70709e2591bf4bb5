// The chat's operations beyond sending, over service calls that the test answers by hand.
#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/features/chat/turn/chat_state_error.h"
#include "vexarin_ai/tests/features/chat/turn/chat_controller_fixture.h"
#include "vexarin_ai/tests/support/record_test_printers.h"
#include "testing/async_test.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using test::ChatControllerTest;
using test::ids;

Message userMessage(const char *id, const char *content)
{
    Message m;
    m.id = QString::fromLatin1(id);
    m.role = MessageRole::user;
    m.content = QString::fromLatin1(content);
    return m;
}

Message answerMessage(const char *id, const char *content, MessageStatus status = MessageStatus::complete)
{
    Message m = test::answerMessage(id, content);
    m.role = MessageRole::assistant;
    m.status = status;
    return m;
}

QList<Message> twoTurns()
{
    return {userMessage("u1", "First"), answerMessage("a1", "One"), userMessage("u2", "Second"),
            answerMessage("a2", "Two")};
}

Conversation conversationOf(QList<Message> messages)
{
    Conversation c;
    c.title = QStringLiteral("Talk");
    c.messages = std::move(messages);
    return c;
}

Task awaitingApproval()
{
    Task t = test::taskWith(TaskStatus::awaitingApproval, "awaiting_approval");
    Approval approval;
    approval.id = QStringLiteral("apr-1");
    approval.tool = QStringLiteral("write_file");
    t.approval = approval;
    return t;
}

// Runs an operation without waiting for it; its result, or its failure, lands in the outputs.
template<typename T>
QCoro::Task<> keepResult(QCoro::Task<T> running, std::optional<T> *out, std::exception_ptr *failure = nullptr)
{
    try {
        *out = co_await std::move(running);
    } catch (...) {
        if (!failure)
            throw;
        *failure = std::current_exception();
    }
}

QCoro::Task<QByteArray> bytesOf(VexarinSharedFuture<QByteArray> future)
{
    co_return co_await future;
}

class ChatOperationsTest : public ChatControllerTest {
protected:
    // A controller that loaded these messages.
    ChatController &loaded(QList<Message> messages = twoTurns())
    {
        ChatController &c = make();
        c.load();
        service.fetches.back()->result.complete(conversationOf(std::move(messages)));
        return c;
    }

    // A loaded chat whose last answer still runs as task "task-1", polled and now at this task.
    ChatController &following(const Task &polled)
    {
        QList<Message> messages = twoTurns();
        messages.last().status = MessageStatus::pending;
        messages.last().taskId = QStringLiteral("task-1");
        ChatController &c = loaded(messages);
        EXPECT_EQ(service.taskFetches.size(), 1u);
        service.taskFetches.back()->result.complete(polled);
        return c;
    }

    // A session in which "Hi" was sent and answered: the user message keeps its local id.
    ChatController &afterLocalTurn()
    {
        ChatController &c = loaded();
        startSend("Hi");
        service.stream().push(ChatMessageEvent {answerMessage("a3", "Hello")});
        service.stream().end();
        EXPECT_EQ(sent, std::optional<bool>(true));
        EXPECT_EQ(ids(c.messages()), QStringList({"u1", "a1", "u2", "a2", "local-0", "a3"}));
        return c;
    }
};

TEST_F(ChatOperationsTest, GuardsFollowTheStateOfTheChat)
{
    struct Case {
        const char *why;
        std::function<bool(ChatController &)> guard;
        bool idle;
        bool streaming; // "Hi" sent, its placeholder the last message
    };
    const Message pending = answerMessage("a2", "Two", MessageStatus::pending);
    const Case cases[] = {
        {"edit a user message", [](ChatController &c) { return c.canEdit(c.messages()[2]); }, true, false},
        {"edit an answer", [](ChatController &c) { return c.canEdit(c.messages()[1]); }, false, false},
        {"edit a message not in the list", [](ChatController &c) { return c.canEdit(userMessage("x", "")); }, false, false},
        {"regenerate a2", [](ChatController &c) { return c.canRegenerate(c.messages()[3]); }, true, false},
        {"regenerate an earlier answer", [](ChatController &c) { return c.canRegenerate(c.messages()[1]); }, false, false},
        {"regenerate the last message (the placeholder while streaming)",
         [](ChatController &c) { return c.canRegenerate(c.messages().last()); }, true, false},
        {"undo u2", [](ChatController &c) { return c.canUndo(c.messages()[2]); }, true, false},
        {"undo an earlier user message", [](ChatController &c) { return c.canUndo(c.messages()[0]); }, false, false},
        {"fork at a finished message", [](ChatController &c) { return c.canFork(c.messages()[1]); }, true, true},
        {"fork at a pending message", [pending](ChatController &c) { return c.canFork(pending); }, false, false},
        {"fork at the last message (the running answer while streaming)",
         [](ChatController &c) { return c.canFork(c.messages().last()); }, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service = {};
        ChatController &controller = loaded();
        EXPECT_EQ(c.guard(controller), c.idle) << "idle";
        startSend("Hi");
        EXPECT_EQ(c.guard(controller), c.streaming) << "streaming";
        chat.reset();
    }

    service = {};
    ChatController &fresh = make(std::nullopt);
    const Message user = userMessage("u1", "First");
    EXPECT_FALSE(fresh.canEdit(user));
    EXPECT_FALSE(fresh.canUndo(user));
    EXPECT_FALSE(fresh.canFork(user));
    EXPECT_FALSE(fresh.startEditLast()) << "a chat without user messages";
}

TEST_F(ChatOperationsTest, AStoppedAnswerKeepsItsLocalIdAndCannotBeRegenerated)
{
    ChatController &c = loaded();
    startSend("Hi");
    service.stream().push(ChatDeltaEvent {"Partial"});
    c.stop();
    ASSERT_EQ(c.messages().last().id, "local-1");
    EXPECT_EQ(c.messages().last().status, MessageStatus::complete);
    EXPECT_FALSE(c.canRegenerate(c.messages().last()));
    EXPECT_TRUE(c.canFork(c.messages().last()));
}

TEST_F(ChatOperationsTest, EditOpensClosesAndRunsFromTheEditedMessage)
{
    ChatController &c = loaded();
    EXPECT_TRUE(c.startEditLast());
    EXPECT_EQ(c.editingMessageId(), std::optional<QString>("u2"));
    c.cancelEdit();
    EXPECT_FALSE(c.editingMessageId());
    c.startEdit(c.messages()[2]);

    std::optional<bool> edited;
    test::keep(c.edit(c.messages()[2], "  Changed "), &edited);
    EXPECT_FALSE(c.editingMessageId());
    ASSERT_EQ(service.streams.size(), 1u);
    const test::FakeStream &s = service.stream();
    EXPECT_EQ(s.kind, "edit");
    EXPECT_EQ(s.conversationId, "c1");
    EXPECT_EQ(s.messageId, "u2") << "a message loaded from the service goes by its own id";
    EXPECT_EQ(s.content, "Changed");
    EXPECT_EQ(ids(c.messages()), QStringList({"u1", "a1", "u2", "local-0"})) << "the old answer is gone at once";
    EXPECT_EQ(c.messages()[2].content, "Changed");
    EXPECT_FALSE(c.startEditLast()) << "busy";
    service.stream().push(ChatDeltaEvent {"New"});
    service.stream().end();
    EXPECT_EQ(edited, std::optional<bool>(true));
}

TEST_F(ChatOperationsTest, AFailedEditRestoresTheListAndReopensTheDraft)
{
    ChatController &c = loaded();
    const QList<Message> before = c.messages();
    std::optional<bool> edited;
    test::keep(c.edit(c.messages()[2], "Changed"), &edited);
    service.stream().fail(test::httpFailure(500));
    EXPECT_EQ(edited, std::optional<bool>(false));
    EXPECT_EQ(c.messages(), before) << "the old answer comes back too";
    EXPECT_EQ(c.editingMessageId(), std::optional<QString>("u2"));
    EXPECT_EQ(c.editDraft(), std::optional<QString>("Changed"));
    EXPECT_TRUE(c.error());
}

TEST_F(ChatOperationsTest, EditOfALocalMessageFindsItsServiceIdByPosition)
{
    struct Case {
        const char *why;
        QList<Message> fetched;      // empty: the fetch fails
        std::optional<QString> target; // none: nothing is sent
        bool draftKept = false;         // when nothing is sent: the editor stays open with the text
    };
    QList<Message> serviceList = twoTurns();
    serviceList << userMessage("m5", "Hi") << answerMessage("a3", "Hello");
    QList<Message> otherText = twoTurns();
    otherText << userMessage("m5", "Something else") << answerMessage("a3", "Hello");
    const Case cases[] = {
        {"the third user message of the service", serviceList, QStringLiteral("m5")},
        {"the service holds fewer user messages", twoTurns(), std::nullopt},
        {"the service's message there says something else", otherText, std::nullopt, true},
        {"the fetch fails", {}, std::nullopt, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        service = {};
        ChatController &c = afterLocalTurn();
        const QList<Message> before = c.messages();
        std::optional<bool> edited;
        test::keep(c.edit(c.messages()[4], "Changed"), &edited);
        ASSERT_EQ(service.fetches.size(), 2u) << "the conversation is fetched again";
        if (k.fetched.isEmpty())
            service.fetches.back()->result.fail(test::offlineFailure());
        else
            service.fetches.back()->result.complete(conversationOf(k.fetched));
        if (k.target) {
            ASSERT_EQ(service.streams.size(), 2u);
            EXPECT_EQ(service.stream().messageId, *k.target);
            EXPECT_EQ(ids(c.messages()), QStringList({"u1", "a1", "u2", "a2", "m5", "local-2"}));
        } else {
            EXPECT_EQ(edited, std::optional<bool>(false));
            EXPECT_EQ(service.streams.size(), 1u) << "nothing is sent";
            EXPECT_EQ(c.messages(), before);
            const bool failed = k.fetched.isEmpty();
            EXPECT_EQ(bool(c.error()), failed);
            EXPECT_EQ(c.editingMessageId(), k.draftKept ? std::optional<QString>("local-0") : std::nullopt);
            EXPECT_EQ(c.editDraft(), k.draftKept ? std::optional<QString>("Changed") : std::nullopt);
        }
        chat.reset();
    }
}

TEST_F(ChatOperationsTest, RegenerateReplacesTheLastAnswerOrPutsItBack)
{
    for (const bool eventFirst : {false, true}) {
        SCOPED_TRACE(eventFirst ? "fails after an event" : "fails before any event");
        service = {};
        ChatController &c = loaded();
        std::optional<bool> regenerated;
        test::keep(c.regenerate(c.messages()[3]), &regenerated);
        ASSERT_EQ(service.streams.size(), 1u);
        EXPECT_EQ(service.stream().kind, "regenerate");
        EXPECT_EQ(service.stream().messageId, "a2");
        EXPECT_EQ(ids(c.messages()), QStringList({"u1", "a1", "u2", "local-0"}));
        if (eventFirst)
            service.stream().push(ChatDeltaEvent {"New"});
        service.stream().fail(test::httpFailure(500));
        EXPECT_EQ(regenerated, std::optional<bool>(eventFirst));
        EXPECT_EQ(ids(c.messages()), eventFirst ? QStringList({"u1", "a1", "u2", "local-0"})
                                                : QStringList({"u1", "a1", "u2", "a2"}));
        EXPECT_EQ(c.messages().last().status, eventFirst ? MessageStatus::error : MessageStatus::complete);
        chat.reset();
    }
}

TEST_F(ChatOperationsTest, RetryStrongerAppendsAndNeverRunsBesideATurn)
{
    ChatController &c = loaded();
    std::optional<bool> first;
    test::keep(c.retryStronger(c.messages()[3]), &first);
    ASSERT_EQ(service.streams.size(), 1u);
    EXPECT_EQ(service.stream().kind, "stronger");
    EXPECT_EQ(service.stream().messageId, "a2");
    EXPECT_EQ(ids(c.messages()), QStringList({"u1", "a1", "u2", "a2", "local-0"})) << "the old answer stays";

    // A second run would take the first one's stream over.
    EXPECT_FALSE(test::await(c.retryStronger(c.messages()[3])));
    EXPECT_EQ(service.streams.size(), 1u);
    service.stream().push(ChatDeltaEvent {"Stronger"});
    service.stream().end();
    EXPECT_EQ(first, std::optional<bool>(true));
    EXPECT_EQ(c.messages().last().content, "Stronger");
}

TEST_F(ChatOperationsTest, UndoTakesTheTurnBackAtOnceAndReturnsItsImagesAsChips)
{
    // The last answer ran as a task, so a record of it is kept until its turn is undone.
    Task done = test::taskWith(TaskStatus::succeeded, "succeeded");
    done.message = answerMessage("a2", "Two");
    ChatController &c = following(done);
    ASSERT_TRUE(c.turnRecord("a2"));
    c.attach("kept.png", "png");
    ASSERT_EQ(service.uploads.size(), 1u);
    service.uploads[0]->result.complete(Attachment {QStringLiteral("att-2")});

    std::optional<std::optional<UndoneTurn>> undone;
    keepResult(c.undoLastTurn(), &undone);
    EXPECT_EQ(ids(c.messages()), QStringList({"u1", "a1"})) << "gone at once";
    EXPECT_TRUE(c.undoing());
    EXPECT_FALSE(c.canUndo(c.messages()[0])) << "one undo at a time";
    ASSERT_EQ(service.undos.size(), 1u);
    EXPECT_EQ(service.undos[0]->argument, "c1");
    service.undos[0]->result.complete(UndoneTurn {QStringLiteral("Second"), {"att-1", "att-2"}});
    ASSERT_TRUE(undone && *undone);
    EXPECT_EQ((*undone)->content, "Second");
    EXPECT_FALSE(c.undoing());
    EXPECT_FALSE(c.turnRecord("a2")) << "the undone answer's record goes";
    ASSERT_EQ(c.attachments().size(), 2) << "att-2 is already pending and comes back once";
    const PendingAttachment &back = c.attachments()[1];
    EXPECT_EQ(back.name, "");
    EXPECT_FALSE(back.bytes);
    EXPECT_FALSE(back.queued);
    EXPECT_EQ(back.uploaded, std::optional<Attachment>(Attachment {QStringLiteral("att-1")}));

    // Undoing again takes back the turn before it.
    keepResult(c.undoLastTurn(), &undone);
    EXPECT_TRUE(c.messages().isEmpty());
    ASSERT_EQ(service.undos.size(), 2u);
}

TEST_F(ChatOperationsTest, ARefusedUndoRestoresTheListAndNothingToUndoReloads)
{
    for (const bool nothing : {true, false}) {
        SCOPED_TRACE(nothing ? "nothing to undo" : "another failure");
        service = {};
        ChatController &c = loaded();
        const QList<Message> before = c.messages();
        std::optional<std::optional<UndoneTurn>> undone;
        keepResult(c.undoLastTurn(), &undone);
        service.undos[0]->result.fail(nothing ? test::httpFailure(409, "nothing_to_undo") : test::httpFailure(500));
        ASSERT_TRUE(undone);
        EXPECT_FALSE(*undone);
        EXPECT_EQ(c.messages(), before);
        EXPECT_EQ(AssistantErrors::isNothingToUndo(c.error()), nothing);
        EXPECT_FALSE(c.undoing());
        ASSERT_EQ(service.fetches.size(), nothing ? 2u : 1u) << "only a nothing-to-undo reloads";
        if (nothing) {
            service.fetches.back()->result.complete(conversationOf({userMessage("u1", "First")}));
            EXPECT_EQ(ids(c.messages()), QStringList({"u1"}));
        }
        chat.reset();
    }
}

TEST_F(ChatOperationsTest, ForkMapsALocalAnswerByItsPlaceAmongTheAnswers)
{
    ChatController &c = loaded();
    startSend("Hi");
    service.stream().push(ChatDeltaEvent {"Hello"});
    c.stop(); // the answer keeps its local id
    ASSERT_EQ(c.messages().last().id, "local-1");

    std::optional<QString> forked;
    keepResult(c.fork(c.messages().last()), &forked);
    ASSERT_EQ(service.fetches.size(), 2u);
    QList<Message> fetched = twoTurns();
    fetched << userMessage("m5", "Hi") << answerMessage("m6", "Hello");
    service.fetches.back()->result.complete(conversationOf(fetched));
    ASSERT_EQ(service.forks.size(), 1u);
    EXPECT_EQ(service.forks[0]->argument, "m6") << "the third answer of the service";
    service.forks[0]->result.complete(QStringLiteral("c2"));
    EXPECT_EQ(forked, std::optional<QString>("c2"));
    EXPECT_EQ(c.messages().last().id, "local-1") << "the local list does not change";
}

TEST_F(ChatOperationsTest, ForkRefusalsAreOneFailureOfTheChat)
{
    ChatController &c = loaded();
    startSend("Hi");
    const Message running = c.messages().last();
    EXPECT_THROW(
        {
            try {
                test::await(c.fork(running));
            } catch (const ChatStateError &e) {
                EXPECT_EQ(e.message(), "not forkable");
                throw;
            }
        },
        ChatStateError);

    c.stop();
    const Message localUser = c.messages()[4];
    ASSERT_EQ(localUser.id, "local-0");
    std::optional<QString> forked;
    std::exception_ptr failure;
    keepResult(c.fork(localUser), &forked, &failure);
    service.fetches.back()->result.complete(conversationOf(twoTurns()));
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const ChatStateError &e) {
        EXPECT_EQ(e.message(), "message not found");
    }
    EXPECT_TRUE(service.forks.empty());
}

TEST_F(ChatOperationsTest, OneDecisionAtATimeFedToThePoller)
{
    for (const bool approve : {true, false}) {
        SCOPED_TRACE(approve ? "approve" : "reject");
        service = {};
        ChatController &c = following(awaitingApproval());
        ASSERT_TRUE(c.busy());
        if (approve) {
            c.approve();
            c.approve();
        } else {
            c.reject();
            c.reject();
        }
        auto &calls = approve ? service.approvals : service.rejections;
        ASSERT_EQ(calls.size(), 1u) << "two quick decisions send one request";
        EXPECT_EQ(calls[0]->argument, "apr-1");
        EXPECT_TRUE(c.deciding());
        Task settled = test::taskWith(approve ? TaskStatus::succeeded : TaskStatus::cancelled,
                                      approve ? "succeeded" : "cancelled");
        settled.message = answerMessage("a2", approve ? "Done" : "Stopped");
        calls[0]->result.complete(settled);
        EXPECT_FALSE(c.deciding());
        EXPECT_FALSE(c.busy()) << "the answer was applied at once";
        EXPECT_EQ(c.messages().last().content, approve ? "Done" : "Stopped");
        EXPECT_EQ(finished, 1);
        finished = 0;
        chat.reset();
    }
}

TEST_F(ChatOperationsTest, AClosedApprovalKeepsItsErrorAndRefetchesTheTaskOnce)
{
    for (const bool refetchFails : {false, true}) {
        SCOPED_TRACE(refetchFails ? "the refetch fails" : "the refetch answers");
        service = {};
        ChatController &c = following(awaitingApproval());
        c.approve();
        const size_t fetchesBefore = service.taskFetches.size();
        service.approvals[0]->result.fail(test::httpFailure(409, "approval_closed"));
        ASSERT_EQ(service.taskFetches.size(), fetchesBefore + 1) << "the task is fetched once more";
        EXPECT_TRUE(c.deciding());
        if (refetchFails) {
            service.taskFetches.back()->result.fail(test::httpFailure(500));
        } else {
            Task settled = test::taskWith(TaskStatus::succeeded, "succeeded");
            settled.message = answerMessage("a2", "Decided elsewhere");
            service.taskFetches.back()->result.complete(settled);
            EXPECT_EQ(c.messages().last().content, "Decided elsewhere");
        }
        EXPECT_FALSE(c.deciding());
        EXPECT_TRUE(AssistantErrors::isApprovalClosed(c.error())) << "the closed-approval text stays shown";
        chat.reset();
    }
    // Without an approval there is nothing to decide.
    service = {};
    ChatController &idle = loaded();
    test::await(idle.approve());
    EXPECT_TRUE(service.approvals.empty());
}

TEST_F(ChatOperationsTest, FileBytesAreSharedAndOnlyAMissingFileStaysFailed)
{
    ChatController &c = make();
    const auto first = c.fileBytes("f1");
    const auto second = c.fileBytes("f1");
    EXPECT_EQ(first, second) << "one request for every caller, also while it runs";
    ASSERT_EQ(service.fileFetches.size(), 1u);
    service.fileFetches[0]->result.complete(QByteArray("bytes"));
    EXPECT_EQ(test::await(bytesOf(first)), "bytes");
    c.fileBytes("f1");
    EXPECT_EQ(service.fileFetches.size(), 1u) << "kept for the controller's life";

    struct Case { const char *why; int status; size_t requests; };
    const Case cases[] = {{"a missing file stays missing", 404, 1}, {"any other failure is tried again", 500, 2}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        service.fileFetches.clear();
        const QString id = QStringLiteral("f-") + QString::number(k.status);
        const auto failed = c.fileBytes(id);
        service.fileFetches[0]->result.fail(test::httpFailure(k.status));
        EXPECT_TRUE(failed.isDone());
        const auto again = c.fileBytes(id);
        EXPECT_EQ(service.fileFetches.size(), k.requests);
        EXPECT_EQ(again == failed, k.status == 404);
    }
}

} // namespace
} // namespace lumaroq
