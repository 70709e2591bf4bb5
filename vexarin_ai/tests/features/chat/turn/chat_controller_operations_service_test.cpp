// The chat's operations beyond sending against the in-process stand-in service over HTTP.
#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/tests/support/chat_controller_service_fixture.h"
#include "vexarin_ai/tests/support/record_test_printers.h"
#include "testing/async_test.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::ChatControllerServiceTest;
using test::spinUntil;

QStringList contents(const QList<Message> &messages)
{
    QStringList out;
    for (const auto &m : messages)
        out.append(m.content.left(12));
    return out;
}

// The conversation as the service now holds it.
Conversation fetched(AssistantApi &api, const QString &id)
{
    return await(api.conversation(id));
}

QCoro::Task<QByteArray> bytesOf(VexarinSharedFuture<QByteArray> future)
{
    co_return co_await future;
}

class ChatOperationsServiceTest : public ChatControllerServiceTest {
protected:
    // A chat in which "Tell me" was answered; its user message keeps its local id.
    ChatController &answered()
    {
        ChatController &c = newChat();
        EXPECT_TRUE(await(c.send("Tell me")));
        EXPECT_EQ(c.messages().size(), 2);
        return c;
    }
    // Another chat on the same conversation, loaded from the service.
    ChatController &reopened(const ChatController &c)
    {
        ChatController &other = newChat(c.conversationId());
        EXPECT_TRUE(spinUntil([&] { return !other.loading() && !other.messages().isEmpty(); }));
        return other;
    }
};

TEST_F(ChatOperationsServiceTest, EditByServiceIdAndByLocalIdDropsTheTurnsAfterIt)
{
    ChatController &c = answered();
    ASSERT_TRUE(await(c.send("And more")));
    ASSERT_EQ(c.messages().size(), 4);

    // Loaded from the service: the message goes by its own id.
    ChatController &other = reopened(c);
    const Message first = other.messages()[0];
    ASSERT_FALSE(first.id.startsWith("local-"));
    ASSERT_TRUE(await(other.edit(first, "Tell me again")));
    auto edits = requestsTo("POST", "/edit");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].path, "/api/assistant/conversations/" + c.conversationId()->toStdString() + "/messages/"
                                 + first.id.toStdString() + "/edit");
    EXPECT_EQ(edits[0].body, R"({"content":"Tell me again"})");
    EXPECT_EQ(contents(other.messages()), QStringList({"Tell me agai", "Here is a sh"}));
    EXPECT_EQ(contents(fetched(*api, *c.conversationId()).messages), contents(other.messages()))
        << "the service dropped the later turns too";

    // Sent in this session: its local id is mapped by its place among the user messages. The
    // service's message there now says something else, so nothing is sent.
    EXPECT_FALSE(await(c.edit(c.messages()[2], "Different")));
    EXPECT_EQ(requestsTo("POST", "/edit").size(), 1u);

    ChatController &fresh = answered();
    ASSERT_TRUE(fresh.messages()[0].id.startsWith("local-"));
    ASSERT_TRUE(await(fresh.edit(fresh.messages()[0], "Rephrased")));
    edits = requestsTo("POST", "/edit");
    ASSERT_EQ(edits.size(), 2u);
    const Conversation now = fetched(*api, *fresh.conversationId());
    EXPECT_NE(edits[1].path.find("/messages/" + now.messages[0].id.toStdString() + "/edit"), std::string::npos);
    EXPECT_EQ(contents(now.messages), QStringList({"Rephrased", "Here is a sh"}));
}

TEST_F(ChatOperationsServiceTest, AFailedEditRestoresTheListAndReopensTheDraft)
{
    ChatController &c = reopened(answered());
    const QList<Message> before = c.messages();
    next("balance");
    EXPECT_FALSE(await(c.edit(c.messages()[0], "Changed")));
    EXPECT_EQ(c.messages(), before);
    EXPECT_EQ(c.editingMessageId(), std::optional<QString>(before[0].id));
    EXPECT_EQ(c.editDraft(), std::optional<QString>("Changed"));
    EXPECT_TRUE(c.insufficientBalance());
    EXPECT_FALSE(c.error()) << "a billing refusal shows as its notice";
}

TEST_F(ChatOperationsServiceTest, RegenerateReplacesAndStrongerAppends)
{
    ChatController &c = answered();
    const Message old = c.messages().last();
    ASSERT_TRUE(c.canRegenerate(old));

    next("balance");
    EXPECT_FALSE(await(c.regenerate(old))) << "refused before any event";
    EXPECT_EQ(c.messages().last(), old) << "the old answer is put back";
    EXPECT_TRUE(c.insufficientBalance());

    ASSERT_TRUE(await(c.regenerate(old)));
    const auto posts = requestsTo("POST", "/regenerate");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].path, "/api/assistant/messages/" + old.id.toStdString() + "/regenerate");
    EXPECT_EQ(posts[1].body, "{}");
    ASSERT_EQ(c.messages().size(), 2);
    EXPECT_NE(c.messages().last().id, old.id);
    EXPECT_EQ(fetched(*api, *c.conversationId()).messages.size(), 2) << "the service replaced it too";

    const Message regenerated = c.messages().last();
    ASSERT_TRUE(regenerated.canRetryStronger);
    ASSERT_TRUE(await(c.retryStronger(regenerated)));
    ASSERT_EQ(c.messages().size(), 3) << "the old answer stays";
    EXPECT_EQ(c.messages()[1].id, regenerated.id);
    ASSERT_TRUE(c.messages().last().receipt);
    EXPECT_EQ(c.messages().last().receipt->tier, "stronger");
    EXPECT_EQ(fetched(*api, *c.conversationId()).messages.size(), 3);
}

TEST_F(ChatOperationsServiceTest, UndoBringsBackBothImagesAndARefusalReloads)
{
    ChatController &c = newChat();
    await(c.attach("one.png", "png-1"));
    await(c.attach("two.jpg", "jpg-2"));
    ASSERT_TRUE(await(c.send("Look at these")));
    ASSERT_TRUE(c.attachments().isEmpty());
    ChatController &stale = reopened(c);

    const std::optional<UndoneTurn> undone = await(c.undoLastTurn());
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->content, "Look at these");
    ASSERT_EQ(undone->attachmentIds.size(), 2);
    EXPECT_TRUE(c.messages().isEmpty());
    ASSERT_EQ(c.attachments().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.attachments()[i].name, "");
        ASSERT_TRUE(c.attachments()[i].uploaded);
        EXPECT_EQ(c.attachments()[i].uploaded->id, undone->attachmentIds[i]);
    }
    EXPECT_TRUE(fetched(*api, *c.conversationId()).messages.isEmpty());

    // The other chat still shows the turn; the service has nothing left to undo.
    ASSERT_EQ(stale.messages().size(), 2);
    EXPECT_FALSE(await(stale.undoLastTurn()));
    EXPECT_TRUE(AssistantErrors::isNothingToUndo(stale.error()));
    EXPECT_TRUE(spinUntil([&] { return stale.messages().isEmpty(); })) << "reloaded from the service";
}

TEST_F(ChatOperationsServiceTest, ForkAtALocalMessageMakesANewConversation)
{
    ChatController &c = answered();
    ASSERT_TRUE(await(c.send("Second question")));
    const Message local = c.messages()[2];
    ASSERT_TRUE(local.id.startsWith("local-"));
    const QString id = await(c.fork(local));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_NE(id, *c.conversationId());
    EXPECT_EQ(contents(fetched(*api, id).messages), QStringList({"Tell me", "Here is a sh", "Second quest"}))
        << "the new conversation ends at the fork point";
    EXPECT_EQ(c.messages().size(), 4) << "this chat does not change";
    EXPECT_EQ(fetched(*api, id).title, "Tell me (branch)") << "the library tells the branch from its origin";
    EXPECT_EQ(fetched(*api, *c.conversationId()).title, "Tell me");
}

TEST_F(ChatOperationsServiceTest, ApprovalsAreDecidedOnceAndAClosedOneRefetchesTheTask)
{
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "decided elsewhere first" : "decided here");
        service.clearRequests();
        ChatController &c = newChat();
        EXPECT_TRUE(await(c.send("/approval write my notes")));
        ASSERT_TRUE(spinUntil([&] { return c.task() && c.task()->approval; }, 20s));
        const QString approvalId = c.task()->approval->id;
        if (elsewhere) {
            // Past the chat's event loop, so that its poller cannot see the decision first.
            httplib::Client other("127.0.0.1", service.port());
            const httplib::Headers bearer {{"Authorization", "Bearer " + session.current->accessToken.toStdString()}};
            const auto decided = other.Post("/api/assistant/approvals/" + approvalId.toStdString() + "/approve", bearer,
                                            "", "application/json");
            ASSERT_TRUE(decided && decided->status == 200);
        }
        c.approve();
        await(c.approve());
        ASSERT_TRUE(spinUntil([&] { return !c.deciding(); }));
        EXPECT_EQ(requestsTo("POST", "/approve").size(), elsewhere ? 2u : 1u) << "two quick approves, one request";
        ASSERT_TRUE(spinUntil([&] { return !c.busy(); }, 20s));
        EXPECT_EQ(c.messages().last().content, "Done: I wrote `vexarin-notes.md`.");
        EXPECT_EQ(c.messages().last().status, MessageStatus::complete);
        EXPECT_EQ(AssistantErrors::isApprovalClosed(c.error()), elsewhere) << "the closed-approval text stays shown";
    }
}

// Deny ends the task as the service ends it: cancelled, with a final message that says so, kept
// when the conversation is opened again.
TEST_F(ChatOperationsServiceTest, ADeniedApprovalEndsTheTaskCancelledWithItsMessage)
{
    ChatController &c = newChat();
    EXPECT_TRUE(await(c.send("/approval write my notes")));
    ASSERT_TRUE(spinUntil([&] { return c.task() && c.task()->approval; }, 20s));
    await(c.reject());
    ASSERT_TRUE(spinUntil([&] { return !c.busy(); }, 20s));
    EXPECT_EQ(c.task()->status, TaskStatus::cancelled);
    const Message answer = c.messages().last();
    EXPECT_EQ(answer.status, MessageStatus::error);
    EXPECT_EQ(answer.content, "Cancelled: you declined `write_file`, so nothing was changed.");
    EXPECT_FALSE(c.currentMessageId());
    const ChatController &other = reopened(c);
    EXPECT_EQ(other.messages().last().content, answer.content);
    EXPECT_EQ(other.messages().last().status, MessageStatus::error);
}

TEST_F(ChatOperationsServiceTest, FileBytesKeepA404AndRetryOtherFailures)
{
    ChatController &c = newChat();
    EXPECT_THROW(await(bytesOf(c.fileBytes("nope"))), VexarinApiException);
    EXPECT_THROW(await(bytesOf(c.fileBytes("nope"))), VexarinApiException);
    EXPECT_EQ(requestsTo("GET", "/files/nope").size(), 1u) << "a missing file is not asked for again";

    service.queue("GET", "/api/assistant/files/file-1", devservice::ScriptedResponse::json(500, "{}"));
    EXPECT_THROW(await(bytesOf(c.fileBytes("file-1"))), VexarinApiException);
    EXPECT_EQ(await(bytesOf(c.fileBytes("file-1"))), QByteArray("Quarterly numbers\n1,2,3\n"));
    await(bytesOf(c.fileBytes("file-1")));
    EXPECT_EQ(requestsTo("GET", "/files/file-1").size(), 2u) << "retried once, then kept";
}

} // namespace
} // namespace lumaroq
