#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_ai/tests/features/chat/turn/chat_controller_fixture.h"
#include "vexarin_ai/tests/support/record_test_printers.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "testing/async_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::ChatControllerTest;
using test::FakeStream;
using test::ids;

TEST_F(ChatControllerTest, SendRefusesBlankTextAndEveryBusyState)
{
    struct Case { const char *why; bool newChat; std::function<void(ChatController &)> arrange; const char *text; };
    const Case cases[] = {
        {"only white space", false, [](ChatController &) {}, "   "},
        {"while a turn streams", false, [this](ChatController &) { startSend("first"); }, "second"},
        {"while an image uploads", false, [](ChatController &c) { c.attach("a.png", "png"); }, "Hi"},
        {"while the conversation is being created", true, [this](ChatController &c) {
             c.attach("a.png", "png");
             startSend("first");
         }, "second"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service = {};
        ChatController &controller = make(c.newChat ? std::nullopt : std::optional<QString>("c1"));
        c.arrange(controller);
        const auto messages = controller.messages();
        const size_t streams = service.streams.size();
        EXPECT_FALSE(test::await(controller.send(QString::fromLatin1(c.text))));
        EXPECT_EQ(ids(controller.messages()), ids(messages));
        EXPECT_EQ(service.streams.size(), streams);
        chat.reset();
    }
}

TEST_F(ChatControllerTest, FirstSendCreatesTheConversationAndUploadsQueuedImagesTogether)
{
    for (const bool oneFails : {false, true}) {
        SCOPED_TRACE(oneFails ? "one upload fails" : "both upload");
        service = {};
        ChatController &c = make(std::nullopt);
        test::await(c.attach("a.png", "1"));
        test::await(c.attach("b.jpg", "2"));
        ASSERT_TRUE(c.attachments()[0].queued && c.attachments()[1].queued);
        startSend("Look");
        EXPECT_TRUE(c.materialising());
        ASSERT_EQ(service.creations.size(), 1u);
        service.creations[0]->result.complete(QStringLiteral("c9"));
        EXPECT_EQ(c.conversationId(), std::optional<QString>("c9"));
        ASSERT_EQ(service.uploads.size(), 2u) << "both uploads run at the same time";
        EXPECT_TRUE(c.uploading());
        service.uploads[0]->result.complete(Attachment {QStringLiteral("att-1")});
        if (oneFails)
            service.uploads[1]->result.fail(test::httpFailure(500));
        else
            service.uploads[1]->result.complete(Attachment {QStringLiteral("att-2")});
        if (oneFails) {
            EXPECT_EQ(sent, std::optional<bool>(false));
            EXPECT_TRUE(service.streams.empty()) << "nothing is sent";
            EXPECT_TRUE(c.messages().isEmpty());
            EXPECT_TRUE(c.attachments()[1].error);
            EXPECT_FALSE(c.error()) << "the failure shows on its chip only";
            EXPECT_FALSE(c.materialising());
            EXPECT_EQ(c.conversationId(), std::optional<QString>("c9")) << "the conversation stays created";
        } else {
            ASSERT_EQ(service.streams.size(), 1u);
            EXPECT_EQ(service.stream().conversationId, "c9");
            EXPECT_EQ(service.stream().attachmentIds, QStringList({"att-1", "att-2"}));
            EXPECT_EQ(ids(c.messages()), QStringList({"local-0", "local-1"}));
        }
        chat.reset();
    }
}

// Creating a conversation that comes back without an id is a failure, not a conversation.
TEST_F(ChatControllerTest, AnEmptyConversationIdIsAFailure)
{
    ChatController &c = make(std::nullopt);
    startSend("Hi");
    service.creations[0]->result.complete(QString());
    EXPECT_EQ(sent, std::optional<bool>(false));
    EXPECT_FALSE(c.conversationId());
    EXPECT_TRUE(c.error());
    EXPECT_TRUE(service.streams.empty());
    EXPECT_TRUE(c.canSend());
}

TEST_F(ChatControllerTest, EachEventChangesTheAnswerAndNotifiesOnce)
{
    Message final = test::answerMessage("m-7", "Final");
    Receipt receipt;
    receipt.steps = 2;
    struct Case {
        const char *why;
        std::vector<ChatEvent> events;
        const char *id;
        const char *content;
        MessageStatus status;
        std::optional<QString> taskId;
    };
    const Case cases[] = {
        {"a task event without a message id keeps the local id", {ChatTaskEvent {"t1", ""}}, "local-1", "",
         MessageStatus::pending, QStringLiteral("t1")},
        {"a task event with one renames the answer", {ChatTaskEvent {"t1", "m-5"}}, "m-5", "", MessageStatus::pending,
         QStringLiteral("t1")},
        {"deltas join", {ChatDeltaEvent {"Hel"}, ChatDeltaEvent {"lo"}}, "local-1", "Hello", MessageStatus::pending, {}},
        {"a balance error on an empty answer keeps it empty", {ChatErrorEvent {"insufficient_balance", "Top up", {}}},
         "local-1", "", MessageStatus::error, {}},
        {"a balance error after text keeps the text",
         {ChatDeltaEvent {"Half"}, ChatErrorEvent {"insufficient_balance", "Top up", {}}}, "local-1", "Half",
         MessageStatus::error, {}},
        {"another error on an empty answer shows its message", {ChatErrorEvent {"model_failed", "It broke", {}}},
         "local-1", "It broke", MessageStatus::error, {}},
        {"a message event replaces the answer", {ChatDeltaEvent {"x"}, ChatMessageEvent {final}}, "m-7", "Final",
         MessageStatus::complete, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service = {};
        ChatController &controller = make();
        FakeStream &stream = streaming();
        for (const auto &event : c.events) {
            const int before = notifications;
            stream.push(event);
            EXPECT_EQ(notifications, before + 1);
        }
        EXPECT_EQ(answer().id, c.id);
        EXPECT_EQ(answer().content, c.content);
        EXPECT_EQ(answer().status, c.status);
        EXPECT_EQ(answer().taskId, c.taskId);
        EXPECT_EQ(controller.currentMessageId(), std::optional<QString>(c.id));
        chat.reset();
    }
}

// A message event whose message carries no id keeps the answer's id, so that later events find it.
TEST_F(ChatControllerTest, AMessageWithoutAnIdKeepsTheCurrentId)
{
    make();
    FakeStream &stream = streaming();
    stream.push(ChatTaskEvent {"t1", "m-5"});
    stream.push(ChatMessageEvent {test::answerMessage("", "Replaced")});
    EXPECT_EQ(answer().id, "m-5");
    stream.push(ChatDeltaEvent {" and more"});
    EXPECT_EQ(answer().content, "Replaced and more");
}

TEST_F(ChatControllerTest, TheEndOfTheStreamFinishesTheTurn)
{
    for (const bool withMessage : {false, true}) {
        SCOPED_TRACE(withMessage ? "with a message event" : "without one");
        service = {};
        finished = 0;
        ChatController &c = make();
        clock = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
        FakeStream &stream = streaming();
        clock = clock.addSecs(12);
        stream.push(ChatDeltaEvent {"All done"});
        if (withMessage)
            stream.push(ChatMessageEvent {test::answerMessage("m-2", "All done")});
        stream.push(ChatDoneEvent {});
        stream.end();
        EXPECT_EQ(sent, std::optional<bool>(true));
        EXPECT_FALSE(c.streaming());
        EXPECT_FALSE(c.busy());
        EXPECT_EQ(answer().status, MessageStatus::complete);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(c.currentMessageId());
        EXPECT_TRUE(c.turnRecords().empty()) << "a turn without a task keeps no record";
        EXPECT_EQ(service.fetches.size(), withMessage ? 0u : 1u) << "only an answer without its final form is reloaded";
        ASSERT_EQ(notices.notices.size(), 1u);
        EXPECT_EQ(notices.notices[0].kind, TurnNoticeKind::answer);
        EXPECT_EQ(notices.notices[0].text, "All done");
        EXPECT_EQ(notices.notices[0].elapsed, 12s);
        EXPECT_EQ(notices.notices[0].conversationId, "c1");
        notices.notices.clear();
        chat.reset();
    }
}

TEST_F(ChatControllerTest, StopEndsTheRequestAndKeepsOnlyAnAnswerWithText)
{
    for (const bool afterText : {false, true}) {
        SCOPED_TRACE(afterText ? "after the first delta" : "before it");
        service = {};
        ChatController &c = make();
        c.attach("a.png", "1");
        service.uploads[0]->result.complete(Attachment {QStringLiteral("att-1")});
        FakeStream &stream = streaming();
        if (afterText)
            stream.push(ChatDeltaEvent {"Partial"});
        c.stop();
        EXPECT_TRUE(stream.aborted()) << "the HTTP request ends";
        EXPECT_EQ(sent, std::optional<bool>(true));
        EXPECT_FALSE(c.streaming());
        EXPECT_TRUE(c.attachments().isEmpty());
        if (afterText) {
            EXPECT_EQ(ids(c.messages()), QStringList({"local-0", "local-1"}));
            EXPECT_EQ(answer().status, MessageStatus::complete);
        } else {
            EXPECT_EQ(ids(c.messages()), QStringList({"local-0"}));
        }
        EXPECT_TRUE(service.fetches.empty()) << "a stopped turn is not reloaded";
        EXPECT_TRUE(notices.notices.empty()) << "no answer notice for a stopped turn";
        stream.push(ChatDeltaEvent {"late"});
        EXPECT_EQ(c.messages().back().content, afterText ? "Partial" : "Hi");
        chat.reset();
    }
}

TEST_F(ChatControllerTest, FailureBeforeAnyEventUndoesTheSendAndAfterEventsKeepsTheAnswer)
{
    const Json freeBody = Json::parse(R"({"error":{"code":"free_limit_reached","scope":"monthly"}})");
    struct Case {
        const char *why;
        bool afterText;
        std::exception_ptr failure;
        bool result;
        bool error;
        bool balance;
        bool freeLimit;
    };
    const Case cases[] = {
        {"a 402 before any event", false, test::httpFailure(402), false, false, true, false},
        {"a free-limit refusal before any event", false, test::httpFailure(402, "free_limit_reached", freeBody), false,
         false, false, true},
        {"offline before any event", false, test::offlineFailure(), false, true, false, false},
        {"offline after text", true, test::offlineFailure(), true, true, false, false},
        {"a 402 after text", true, test::httpFailure(402), true, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service = {};
        ChatController &controller = make();
        controller.attach("a.png", "1");
        service.uploads[0]->result.complete(Attachment {QStringLiteral("att-1")});
        FakeStream &stream = streaming();
        if (c.afterText)
            stream.push(ChatDeltaEvent {"Half"});
        stream.fail(c.failure);
        EXPECT_EQ(sent, std::optional<bool>(c.result));
        EXPECT_EQ(bool(controller.error()), c.error);
        EXPECT_EQ(controller.insufficientBalance(), c.balance);
        EXPECT_EQ(controller.freeLimitReached(), c.freeLimit);
        EXPECT_EQ(controller.freeLimitScope(), c.freeLimit ? std::optional<QString>("monthly") : std::nullopt);
        EXPECT_FALSE(controller.streaming());
        EXPECT_EQ(finished, 0) << "a failed run does not finish the turn";
        if (c.afterText) {
            EXPECT_EQ(ids(controller.messages()), QStringList({"local-0", "local-1"}));
            EXPECT_EQ(answer().status, MessageStatus::error);
            EXPECT_EQ(answer().content, "Half");
            EXPECT_FALSE(controller.currentMessageId()) << "the failed turn is over: its answer is final";
            EXPECT_TRUE(controller.canFork(answer())) << "and can be branched from";
            EXPECT_TRUE(controller.attachments().isEmpty());
        } else {
            EXPECT_TRUE(controller.messages().isEmpty());
            EXPECT_FALSE(controller.currentMessageId());
            EXPECT_FALSE(controller.turnStartedAt());
            EXPECT_EQ(controller.attachments().size(), 1) << "the images wait for the next try";
        }
        chat.reset();
    }
}

// A task event alone counts as an event: the failure then keeps the (empty) answer as failed.
TEST_F(ChatControllerTest, AnyEventCountsAsSeen)
{
    ChatController &c = make();
    FakeStream &stream = streaming();
    stream.push(ChatTaskEvent {"t1", ""});
    stream.fail(test::offlineFailure());
    EXPECT_EQ(sent, std::optional<bool>(true));
    EXPECT_EQ(c.messages().size(), 2);
    EXPECT_EQ(answer().status, MessageStatus::error);
}

TEST_F(ChatControllerTest, AChosenModelIsSentOnce)
{
    ChatController &c = make();
    const int before = notifications;
    c.selectModel("auto");
    EXPECT_EQ(notifications, before) << "the current model picked again changes nothing";
    EXPECT_FALSE(c.modelChosen());

    c.selectModel("vx-strong");
    EXPECT_TRUE(c.modelChosen());
    streaming("one").end();
    EXPECT_EQ(service.streams[0]->model, std::optional<QString>("vx-strong"));
    EXPECT_FALSE(c.modelChosen());
    EXPECT_EQ(c.modelId(), "vx-strong");
    service.fetches.back()->result.complete(Conversation {});
    streaming("two").end();
    EXPECT_EQ(service.streams[1]->model, std::nullopt);

    c.selectModel("vx-strong");
    EXPECT_FALSE(c.modelChosen()) << "the model the conversation keeps is not sent again";
}

TEST_F(ChatControllerTest, AdoptsOnlyItsOwnNonEmptyTitle)
{
    ChatController &c = make();
    c.adoptTitleChange({"c2", "Other"});
    c.adoptTitleChange({"c1", ""});
    EXPECT_EQ(c.title(), "");
    EXPECT_EQ(notifications, 0);
    c.adoptTitleChange({"c1", "Renamed"});
    EXPECT_EQ(c.title(), "Renamed");
    EXPECT_EQ(notifications, 1);
}

TEST_F(ChatControllerTest, ShowBillingRefusalOnlyForBillingFailures)
{
    ChatController &c = make();
    EXPECT_FALSE(c.showBillingRefusal(test::httpFailure(500)));
    EXPECT_TRUE(c.showBillingRefusal(test::httpFailure(402)));
    EXPECT_TRUE(c.insufficientBalance());
    const Json body = Json::parse(R"({"error":{"scope":"stronger"}})");
    EXPECT_TRUE(c.showBillingRefusal(test::httpFailure(403, "free_limit_reached", body)));
    EXPECT_FALSE(c.insufficientBalance());
    EXPECT_TRUE(c.freeLimitReached());
    EXPECT_EQ(c.freeLimitScope(), std::optional<QString>("stronger"));
}

// Disposing completes the send that was waiting for its turn, with false.
TEST_F(ChatControllerTest, DisposeEndsARunningSendAndSilencesTheController)
{
    ChatController &c = make();
    FakeStream &stream = streaming();
    stream.push(ChatDeltaEvent {"x"});
    c.dispose();
    EXPECT_EQ(sent, std::optional<bool>(false));
    EXPECT_TRUE(stream.aborted());
    const int before = notifications;
    stream.push(ChatDeltaEvent {"late"});
    c.selectModel("vx-fast");
    EXPECT_EQ(notifications, before);
    EXPECT_EQ(answer().content, "x");
}

// The reload after a turn must not wipe a newer turn that started before its answer came.
TEST_F(ChatControllerTest, ASilentReloadIsDroppedWhenANewerTurnStarted)
{
    ChatController &c = make();
    streaming("one").end();
    ASSERT_EQ(service.fetches.size(), 1u);
    streaming("two").push(ChatDeltaEvent {"Working"});
    Conversation stale;
    stale.messages = {test::answerMessage("m-1", "old")};
    service.fetches[0]->result.complete(stale);
    EXPECT_EQ(ids(c.messages()).mid(2), QStringList({"local-2", "local-3"}));
    EXPECT_EQ(answer().content, "Working");
}

// An image added while the turn runs waits for the next message instead of vanishing.
TEST_F(ChatControllerTest, ASendClearsOnlyTheAttachmentsItSent)
{
    ChatController &c = make();
    c.attachRejected("big.png", AttachmentProblem::tooLarge);
    FakeStream &stream = streaming();
    c.attach("later.png", "2");
    service.uploads.back()->result.complete(Attachment {QStringLiteral("att-2")});
    stream.end();
    ASSERT_EQ(c.attachments().size(), 1);
    EXPECT_EQ(c.attachments()[0].name, "later.png");
}

TEST_F(ChatControllerTest, AttachChecksTheRulesAndRemovingKeepsTheOthers)
{
    ChatController &c = make();
    test::await(c.attach("notes.txt", "x"));
    EXPECT_FALSE(c.attachments()[0].uploading());
    ASSERT_TRUE(c.attachments()[0].error);
    EXPECT_THROW(std::rethrow_exception(c.attachments()[0].error), AttachmentRejected);
    EXPECT_TRUE(service.uploads.empty());
    c.attach("a.gif", "1");
    EXPECT_TRUE(c.attachments()[1].uploading());
    EXPECT_FALSE(c.canSend());
    const PendingAttachment uploading = c.attachments()[1];
    c.removeAttachment(uploading);
    EXPECT_TRUE(c.canSend());
    service.uploads[0]->result.complete(Attachment {QStringLiteral("att-1")});
    EXPECT_EQ(c.attachments().size(), 1) << "the upload's result goes with the removed attachment";
}

TEST_F(ChatControllerTest, LoadTakesTheConversationAndResumesItsPendingTask)
{
    ChatController &c = make();
    test::await([](ChatController &c, test::FakeChatService &s) -> QCoro::Task<> {
        auto loading = c.load();
        Conversation conversation;
        conversation.title = "Plans";
        conversation.model = "vx-fast";
        Message user = test::answerMessage("m-1", "Do it");
        user.role = MessageRole::user;
        Message pending = test::answerMessage("m-2", "");
        pending.status = MessageStatus::pending;
        pending.taskId = "task-9";
        pending.createdAt = QDateTime(QDate(2026, 12, 15), QTime(9, 59, 30));
        conversation.messages = {user, pending};
        s.fetches[0]->result.complete(conversation);
        co_await std::move(loading);
    }(c, service));
    EXPECT_EQ(c.title(), "Plans");
    EXPECT_EQ(c.modelId(), "vx-fast");
    EXPECT_FALSE(c.loading());
    ASSERT_EQ(service.taskFetches.size(), 1u);
    EXPECT_EQ(service.taskFetches[0]->argument, "task-9");
    EXPECT_TRUE(c.busy());
    EXPECT_EQ(c.currentMessageId(), std::optional<QString>("m-2"));

    Task done = test::taskWith(TaskStatus::succeeded, "succeeded");
    done.message = test::answerMessage("m-2", "Finished");
    service.taskFetches[0]->result.complete(done);
    EXPECT_FALSE(c.busy());
    EXPECT_EQ(answer().content, "Finished");
    ASSERT_TRUE(c.turnRecord("m-2"));
    EXPECT_EQ(c.turnRecord("m-2")->elapsed, 30s);
    EXPECT_EQ(finished, 1);
}

TEST_F(ChatControllerTest, ALoadFailureKeepsTheMessages)
{
    ChatController &c = make();
    auto loading = c.load();
    service.fetches[0]->result.fail(test::httpFailure(500));
    test::await(std::move(loading));
    EXPECT_TRUE(c.loadError());
    EXPECT_FALSE(c.loading());
}

} // namespace
} // namespace lumaroq

namespace lumaroq::test {

// What a session ending meanwhile must not lose: the text from the start of the send until the
// service has answered with an event, or until the send has ended.
TEST_F(ChatControllerTest, ASendsTextIsUnsentUntilItsFirstEventOrItsEnd)
{
    const std::optional<QString> hi = QStringLiteral("Hi");
    {
        SCOPED_TRACE("a new chat whose conversation cannot be created");
        ChatController &c = make(std::nullopt);
        EXPECT_FALSE(c.unsentText());
        startSend(QStringLiteral("  Hi \n"));
        EXPECT_EQ(c.unsentText(), hi) << "while the conversation is created, trimmed as it is sent";
        service.creations[0]->result.fail(test::httpFailure(401));
        EXPECT_EQ(sent, std::optional<bool>(false));
        EXPECT_FALSE(c.unsentText()) << "the refused send gives its text back to the composer";
        chat.reset();
    }
    {
        SCOPED_TRACE("a new chat whose request opens");
        service = {};
        ChatController &c = make(std::nullopt);
        startSend(QStringLiteral("Hi"));
        service.creations[0]->result.complete(QStringLiteral("c9"));
        ASSERT_EQ(service.streams.size(), 1u);
        EXPECT_EQ(c.unsentText(), hi) << "the request is out, nothing has come back";
        service.stream().push(ChatTaskEvent {"t1", ""});
        EXPECT_FALSE(c.unsentText()) << "the service has the message";
        service.stream().end();
        EXPECT_EQ(sent, std::optional<bool>(true));
        EXPECT_FALSE(c.unsentText());
        chat.reset();
    }
    {
        SCOPED_TRACE("an existing chat whose request fails before any event");
        service = {};
        ChatController &c = make();
        FakeStream &stream = streaming(QStringLiteral("Hi"));
        EXPECT_EQ(c.unsentText(), hi);
        stream.fail(test::httpFailure(401));
        EXPECT_EQ(sent, std::optional<bool>(false));
        EXPECT_FALSE(c.unsentText());
        chat.reset();
    }
}

} // namespace lumaroq::test
