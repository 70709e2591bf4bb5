// The operations on a chat beyond sending: editing a sent message, regenerating the last answer,
// retrying with a stronger model, undoing the last turn, forking, deciding an approval and the bytes
// of generated files.
#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/features/chat/turn/chat_state_error.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

#include <QPointer>

#include <algorithm>

namespace lumaroq {

namespace {

const QString kLocalPrefix = QStringLiteral("local-");

bool isLocal(const QString &id)
{
    return id.startsWith(kLocalPrefix);
}

bool isUser(const Message &message)
{
    return message.role == MessageRole::user;
}

// The position of the n-th message (from 0) of that kind, user or not, or -1.
int nthOfKind(const QList<Message> &messages, bool user, int n)
{
    for (int i = 0; i < messages.size(); ++i) {
        if (isUser(messages[i]) == user && n-- == 0)
            return i;
    }
    return -1;
}

// How many messages of that kind stand before the position.
int countOfKindBefore(const QList<Message> &messages, bool user, int position)
{
    int n = 0;
    for (int i = 0; i < position; ++i) {
        if (isUser(messages[i]) == user)
            ++n;
    }
    return n;
}

} // namespace

int ChatController::lastUserIndex() const
{
    for (int i = int(m_messages.size()) - 1; i >= 0; --i) {
        if (isUser(m_messages[i]))
            return i;
    }
    return -1;
}

// Guards ---------------------------------------------------------------------------------------

bool ChatController::canEdit(const Message &message) const
{
    return !busy() && !m_materialising && isUser(message) && m_conversationId && indexOf(message.id) >= 0;
}

bool ChatController::canRegenerate(const Message &message) const
{
    return !busy() && !isUser(message) && !message.id.isEmpty() && !isLocal(message.id) && !m_messages.isEmpty()
        && m_messages.last().id == message.id;
}

bool ChatController::canUndo(const Message &message) const
{
    if (busy() || m_materialising || m_undoing || !isUser(message) || !m_conversationId)
        return false;
    const int last = lastUserIndex();
    return last >= 0 && m_messages[last].id == message.id;
}

bool ChatController::canFork(const Message &message) const
{
    return m_conversationId && !m_materialising && !message.id.isEmpty() && message.id != m_currentMessageId
        && message.status != MessageStatus::pending && indexOf(message.id) >= 0;
}

// Editing --------------------------------------------------------------------------------------

void ChatController::startEdit(const Message &message)
{
    if (!canEdit(message))
        return;
    m_editingMessageId = message.id;
    m_editDraft.reset();
    notify();
}

bool ChatController::startEditLast()
{
    const int last = lastUserIndex();
    if (last < 0 || !canEdit(m_messages[last]))
        return false;
    startEdit(m_messages[last]);
    return true;
}

void ChatController::cancelEdit()
{
    if (!m_editingMessageId)
        return;
    m_editingMessageId.reset();
    m_editDraft.reset();
    notify();
}

QCoro::Task<bool> ChatController::edit(Message message, QString text)
{
    const QString content = text.trimmed();
    if (content.isEmpty() || !m_conversationId || !canEdit(message) || m_disposed)
        co_return false;
    QPointer<ChatController> self(this);
    m_editingMessageId.reset();
    m_editDraft.reset();
    const QString conversationId = *m_conversationId;
    int target = indexOf(message.id);
    QString targetId = message.id;

    if (isLocal(targetId)) {
        // The service knows the message only by its place among the user messages.
        const int n = countOfKindBefore(m_messages, true, target);
        const QString localText = m_messages[target].content;
        std::optional<Conversation> fetched;
        std::exception_ptr failure;
        try {
            auto fetching = m_calls.conversation(conversationId);
            fetched = co_await std::move(fetching);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || m_disposed)
            co_return false;
        if (failure) {
            m_error = failure;
            m_editingMessageId = message.id;
            m_editDraft = content;
            notify();
            co_return false;
        }
        const int position = nthOfKind(fetched->messages, true, n);
        if (position < 0) {
            notify();
            co_return false;
        }
        // The service's edit drops every turn after its target: a list that went another way than
        // the service's would lose the wrong turns. The editor stays open with what the user wrote.
        if (fetched->messages[position].content.trimmed() != localText.trimmed()) {
            m_editingMessageId = message.id;
            m_editDraft = content;
            notify();
            co_return false;
        }
        m_messages = fetched->messages;
        target = position;
        targetId = m_messages[position].id;
    }

    const QList<Message> kept = m_messages;
    Message edited = m_messages[target];
    edited.content = content;
    m_messages = m_messages.mid(0, target);
    m_messages.append(edited);

    const ChatCalls::EditMessage &editMessage = m_calls.editMessage;
    auto running = runTurn([editMessage, conversationId, targetId, content](AbortSignal abort) {
        return editMessage(conversationId, targetId, content, std::move(abort));
    });
    const bool reached = co_await std::move(running);
    if (!self || m_disposed)
        co_return false;
    if (!reached) {
        m_messages = kept;
        m_editingMessageId = targetId;
        m_editDraft = content;
        notify();
    }
    co_return reached;
}

// Regenerating and retrying --------------------------------------------------------------------

QCoro::Task<bool> ChatController::regenerate(Message message)
{
    if (!canRegenerate(message) || m_disposed)
        co_return false;
    QPointer<ChatController> self(this);
    const int position = int(m_messages.size()) - 1;
    const Message removed = m_messages.takeLast();
    const ChatCalls::RerunMessage &call = m_calls.regenerate;
    const QString id = message.id;
    auto running = runTurn([call, id](AbortSignal abort) { return call(id, std::move(abort)); });
    const bool reached = co_await std::move(running);
    if (!self || m_disposed)
        co_return false;
    if (!reached) {
        m_messages.insert(std::min(position, int(m_messages.size())), removed);
        notify();
    }
    co_return reached;
}

QCoro::Task<bool> ChatController::retryStronger(Message message)
{
    // No guard of its own beyond the one every run has: the old answer stays and the new one is
    // appended after it.
    if (m_disposed)
        co_return false;
    QPointer<ChatController> self(this);
    const ChatCalls::RerunMessage &call = m_calls.retryStronger;
    const QString id = message.id;
    auto running = runTurn([call, id](AbortSignal abort) { return call(id, std::move(abort)); });
    const bool reached = co_await std::move(running);
    co_return self && !m_disposed && reached;
}

// Undoing --------------------------------------------------------------------------------------

QCoro::Task<std::optional<UndoneTurn>> ChatController::undoLastTurn()
{
    const int last = lastUserIndex();
    if (!m_conversationId || last < 0 || !canUndo(m_messages[last]) || m_disposed)
        co_return std::nullopt;
    QPointer<ChatController> self(this);
    const QList<Message> kept = m_messages;
    m_undoing = true;
    m_editingMessageId.reset();
    m_editDraft.reset();
    m_error = nullptr;
    m_insufficientBalance = false;
    m_freeLimitReached = false;
    // A silent reload that is still out would bring the undone turn back.
    ++m_turnGeneration;
    m_messages = m_messages.mid(0, last);
    notify();

    std::optional<UndoneTurn> undone;
    std::exception_ptr failure;
    try {
        auto undoing = m_calls.undoLastTurn(*m_conversationId);
        undone = co_await std::move(undoing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return undone;
    m_undoing = false;
    if (m_disposed)
        co_return undone;

    if (failure) {
        m_messages = kept;
        m_error = failure;
        if (AssistantErrors::isNothingToUndo(failure))
            reloadSilently(); // runs on by itself
        notify();
        co_return std::nullopt;
    }

    std::erase_if(m_turnRecords, [this](const auto &entry) { return indexOf(entry.first) < 0; });
    for (const QString &id : undone->attachmentIds) {
        const bool present = std::any_of(m_attachments.begin(), m_attachments.end(), [&](const PendingAttachment &a) {
            return a.uploaded && a.uploaded->id == id;
        });
        if (present)
            continue;
        PendingAttachment attachment;
        attachment.key = m_nextAttachmentKey++;
        attachment.uploaded = Attachment {id};
        m_attachments.append(attachment);
    }
    notify();
    co_return undone;
}

// Forking --------------------------------------------------------------------------------------

QCoro::Task<QString> ChatController::fork(Message message)
{
    if (!m_conversationId || !canFork(message))
        throw ChatStateError(QStringLiteral("not forkable"));
    const QString conversationId = *m_conversationId;
    QString point = message.id;
    if (isLocal(point)) {
        // The service knows the message only by its place among the messages of its kind.
        const bool user = isUser(message);
        const int n = countOfKindBefore(m_messages, user, indexOf(message.id));
        auto fetching = m_calls.conversation(conversationId);
        const Conversation fetched = co_await std::move(fetching);
        const int position = nthOfKind(fetched.messages, user, n);
        if (position < 0)
            throw ChatStateError(QStringLiteral("message not found"));
        point = fetched.messages[position].id;
    }
    auto forking = m_calls.forkConversation(conversationId, point);
    co_return co_await std::move(forking);
}

// Approvals ------------------------------------------------------------------------------------

QCoro::Task<> ChatController::approve()
{
    auto deciding = decide(true);
    co_await std::move(deciding);
}

QCoro::Task<> ChatController::reject()
{
    auto deciding = decide(false);
    co_await std::move(deciding);
}

QCoro::Task<> ChatController::decide(bool approved)
{
    const std::optional<Task> current = task();
    if (!current || !current->approval || m_deciding || m_disposed)
        co_return; // one decision at a time
    QPointer<ChatController> self(this);
    const QString taskId = m_poller->taskId();
    const QString approvalId = current->approval->id;
    m_deciding = true;
    m_error = nullptr;
    notify();

    // The answer (or a refetch) belongs to this task: a poller of a later turn must not take it.
    const auto feed = [this, taskId](const Task &t) {
        if (m_poller && m_poller->taskId() == taskId)
            m_poller->feed(t);
    };
    std::exception_ptr failure;
    try {
        auto deciding = approved ? m_calls.approve(approvalId) : m_calls.reject(approvalId);
        const Task answered = co_await std::move(deciding);
        if (!self || m_disposed)
            co_return;
        feed(answered);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_disposed)
        co_return;

    if (failure) {
        m_error = failure;
        if (AssistantErrors::isApprovalClosed(failure) && m_poller) {
            // Someone decided elsewhere: show the task as it now stands.
            try {
                auto fetching = m_calls.task(taskId);
                const Task fetched = co_await std::move(fetching);
                if (!self || m_disposed)
                    co_return;
                feed(fetched);
            } catch (...) {
                if (!self || m_disposed)
                    co_return;
            }
        }
    }
    m_deciding = false;
    notify();
}

// Generated files ------------------------------------------------------------------------------

VexarinSharedFuture<QByteArray> ChatController::fileBytes(const QString &fileId)
{
    const auto it = m_fileBytesCache.find(fileId);
    if (it != m_fileBytesCache.end())
        return it->second.bytes;
    const quint64 serial = ++m_fileBytesSerial;
    const auto bytes = VexarinSharedFuture<QByteArray>::pending();
    m_fileBytesCache.emplace(fileId, CachedFile {bytes, serial});
    relayFileBytes(fileId, serial, bytes);
    return bytes;
}

QCoro::Task<> ChatController::relayFileBytes(QString fileId, quint64 serial, VexarinSharedFuture<QByteArray> bytes)
{
    QPointer<ChatController> self(this);
    std::exception_ptr failure;
    bool missing = false;
    try {
        auto fetching = m_calls.fileBytes(fileId);
        QByteArray body = co_await std::move(fetching);
        bytes.complete(std::move(body));
        co_return;
    } catch (const VexarinApiException &e) {
        failure = std::current_exception();
        missing = e.statusCode == 404;
    } catch (...) {
        failure = std::current_exception();
    }
    // Forgotten before the callers hear of it, so that one who asks again at once is asked anew.
    // A missing file stays missing: it keeps its failed entry.
    if (self && !missing) {
        const auto it = m_fileBytesCache.find(fileId);
        if (it != m_fileBytesCache.end() && it->second.serial == serial)
            m_fileBytesCache.erase(it);
    }
    bytes.fail(failure);
}

} // namespace lumaroq
