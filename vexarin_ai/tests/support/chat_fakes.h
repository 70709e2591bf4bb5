#pragma once

// Service calls of a chat that the test answers by hand: every call waits until the test settles
// it, so a test can look at the controller between any two steps.

#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <variant>
#include <vector>

namespace lumaroq::test {

// Runs an operation without waiting for it; its result lands in `out`.
inline QCoro::Task<> keep(QCoro::Task<bool> running, std::optional<bool> *out)
{
    *out = co_await std::move(running);
}

inline std::exception_ptr httpFailure(int status, const char *code = nullptr, Json body = Json::object())
{
    VexarinApiException failure;
    failure.failure = VexarinApiFailure::http;
    failure.statusCode = status;
    if (code)
        failure.code = QString::fromLatin1(code);
    failure.body = std::move(body);
    return std::make_exception_ptr(failure);
}

inline std::exception_ptr offlineFailure()
{
    VexarinApiException failure;
    failure.failure = VexarinApiFailure::offline;
    return std::make_exception_ptr(failure);
}

// One streamed turn: the test pushes its events, ends it or fails it; the abort signal fails it
// offline, as the real stream does.
class FakeStream {
public:
    struct End {};
    using Item = std::variant<ChatEvent, std::exception_ptr, End>;

    // "send", "edit", "regenerate" or "stronger", with the message it was asked for.
    QString kind = QStringLiteral("send");
    QString messageId;
    QString conversationId;
    QString content;
    QStringList attachmentIds;
    std::optional<QString> model;
    AbortSignal abort;
    bool opened = false;

    void push(ChatEvent event) { add(std::move(event)); }
    void fail(std::exception_ptr failure) { add(std::move(failure)); }
    void end() { add(End {}); }
    bool aborted() const { return abort.isAborted(); }

    static ChatStream run(std::shared_ptr<FakeStream> s)
    {
        s->opened = true;
        const auto watch = s->abort.onAbort([s] { s->m_waiting.complete(); });
        while (true) {
            while (s->m_items.empty()) {
                if (s->abort.isAborted())
                    std::rethrow_exception(offlineFailure());
                s->m_waiting = VexarinSharedFuture<void>::pending();
                const auto waiting = s->m_waiting;
                co_await waiting;
            }
            Item item = std::move(s->m_items.front());
            s->m_items.pop_front();
            if (std::holds_alternative<End>(item))
                co_return;
            if (auto *failure = std::get_if<std::exception_ptr>(&item))
                std::rethrow_exception(*failure);
            co_yield std::get<ChatEvent>(item);
        }
    }

private:
    void add(Item item)
    {
        m_items.push_back(std::move(item));
        m_waiting.complete();
    }

    std::deque<Item> m_items;
    VexarinSharedFuture<void> m_waiting;
};

// A call that waits for the test's answer.
template<typename T>
struct Pending {
    QString argument;
    VexarinSharedFuture<T> result = VexarinSharedFuture<T>::pending();
};

template<typename T>
QCoro::Task<T> awaitPending(VexarinSharedFuture<T> result)
{
    co_return co_await result;
}

struct FakeChatService {
    std::vector<std::shared_ptr<FakeStream>> streams;
    std::vector<std::shared_ptr<Pending<Conversation>>> fetches;
    std::vector<std::shared_ptr<Pending<Attachment>>> uploads;
    std::vector<std::shared_ptr<Pending<Task>>> taskFetches;
    std::vector<std::shared_ptr<Pending<QString>>> creations;
    std::vector<std::shared_ptr<Pending<UndoneTurn>>> undos;
    std::vector<std::shared_ptr<Pending<QString>>> forks;      // argument: the fork point
    std::vector<std::shared_ptr<Pending<Task>>> approvals;     // argument: the approval id
    std::vector<std::shared_ptr<Pending<Task>>> rejections;
    std::vector<std::shared_ptr<Pending<QByteArray>>> fileFetches;

    ChatCalls calls()
    {
        ChatCalls c;
        c.conversation = [this](QString id) {
            auto call = std::make_shared<Pending<Conversation>>();
            call->argument = id;
            fetches.push_back(call);
            return awaitPending(call->result);
        };
        c.sendMessage = [this](QString id, QString content, QStringList ids, std::optional<QString> model,
                               AbortSignal abort) {
            auto s = std::make_shared<FakeStream>();
            s->conversationId = id;
            s->content = content;
            s->attachmentIds = ids;
            s->model = model;
            s->abort = abort;
            streams.push_back(s);
            return FakeStream::run(s);
        };
        c.uploadAttachment = [this](QString, QByteArray, QString name) {
            auto call = std::make_shared<Pending<Attachment>>();
            call->argument = name;
            uploads.push_back(call);
            return awaitPending(call->result);
        };
        c.task = [this](QString taskId) {
            auto call = std::make_shared<Pending<Task>>();
            call->argument = taskId;
            taskFetches.push_back(call);
            return awaitPending(call->result);
        };
        c.editMessage = [this](QString id, QString messageId, QString content, AbortSignal abort) {
            return open(QStringLiteral("edit"), id, messageId, content, abort);
        };
        c.regenerate = [this](QString messageId, AbortSignal abort) {
            return open(QStringLiteral("regenerate"), {}, messageId, {}, abort);
        };
        c.retryStronger = [this](QString messageId, AbortSignal abort) {
            return open(QStringLiteral("stronger"), {}, messageId, {}, abort);
        };
        c.undoLastTurn = [this](QString id) { return pending(undos, id); };
        c.forkConversation = [this](QString, QString messageId) { return pending(forks, messageId); };
        c.approve = [this](QString approvalId) { return pending(approvals, approvalId); };
        c.reject = [this](QString approvalId) { return pending(rejections, approvalId); };
        c.fileBytes = [this](QString fileId) { return pending(fileFetches, fileId); };
        return c;
    }

    ChatController::CreateConversation create()
    {
        return [this]() {
            auto call = std::make_shared<Pending<QString>>();
            creations.push_back(call);
            return awaitPending(call->result);
        };
    }

    FakeStream &stream() { return *streams.back(); }

private:
    ChatStream open(QString kind, QString conversationId, QString messageId, QString content, AbortSignal abort)
    {
        auto s = std::make_shared<FakeStream>();
        s->kind = std::move(kind);
        s->conversationId = std::move(conversationId);
        s->messageId = std::move(messageId);
        s->content = std::move(content);
        s->abort = std::move(abort);
        streams.push_back(s);
        return FakeStream::run(s);
    }

    template<typename T>
    QCoro::Task<T> pending(std::vector<std::shared_ptr<Pending<T>>> &calls, QString argument)
    {
        auto call = std::make_shared<Pending<T>>();
        call->argument = std::move(argument);
        calls.push_back(call);
        return awaitPending(call->result);
    }
};

// Keeps every notice it is handed.
struct RecordingNotices : TurnNoticeSink {
    std::vector<TurnNotice> notices;
    void notice(const TurnNotice &notice) override { notices.push_back(notice); }
};

inline Task taskWith(TaskStatus status, const char *rawStatus)
{
    Task t;
    t.id = QStringLiteral("task-1");
    t.status = status;
    t.rawStatus = QString::fromLatin1(rawStatus);
    return t;
}

inline Message answerMessage(const char *id, const char *content)
{
    Message m;
    m.id = QString::fromLatin1(id);
    m.content = QString::fromLatin1(content);
    return m;
}

} // namespace lumaroq::test
