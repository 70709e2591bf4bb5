#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/api/assistant_errors.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

#include <QPointer>

#include <algorithm>

namespace lumaroq {

namespace {

// Creating a conversation that the service named no id would leave the chat sending to nowhere.
std::exception_ptr unnamedConversation()
{
    VexarinApiException failure;
    failure.failure = VexarinApiFailure::invalidResponse;
    failure.method = QStringLiteral("POST");
    failure.message = QStringLiteral("The service named no conversation.");
    return std::make_exception_ptr(failure);
}

} // namespace

bool PendingAttachment::isImage() const
{
    const QString lower = name.toLower();
    for (const char *extension : {".jpg", ".jpeg", ".png", ".webp", ".gif"}) {
        if (lower.endsWith(QLatin1String(extension)))
            return true;
    }
    return false;
}

ChatController::ChatController(ChatCalls calls, std::optional<QString> conversationId,
                               CreateConversation createConversation, TurnNoticeSink *onNotice,
                               std::function<void()> onTurnFinished, std::optional<QString> projectId,
                               ChatControllerOptions options, QObject *parent)
    : QObject(parent)
    , m_calls(std::move(calls))
    , m_createConversation(std::move(createConversation))
    , m_onNotice(onNotice)
    , m_onTurnFinished(std::move(onTurnFinished))
    , m_options(std::move(options))
    , m_conversationId(std::move(conversationId))
    , m_projectId(std::move(projectId))
{
}

ChatController::~ChatController()
{
    dispose();
}

void ChatController::notify()
{
    if (!m_disposed)
        emit changed();
}

QDateTime ChatController::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

QString ChatController::nextLocalId()
{
    return QStringLiteral("local-") + QString::number(m_localCounter++);
}

int ChatController::indexOf(const std::optional<QString> &messageId) const
{
    if (!messageId)
        return -1;
    // The views ask for every message they show: a search each would cost the length of a long
    // conversation per message.
    const auto found = [&] {
        const int i = m_indexOfId.value(*messageId, -1);
        return i >= 0 && i < m_messages.size() && m_messages[i].id == *messageId ? i : -1;
    };
    if (const int i = found(); i >= 0)
        return i;
    m_indexOfId.clear();
    m_indexOfId.reserve(m_messages.size());
    for (int i = int(m_messages.size()) - 1; i >= 0; --i)
        m_indexOfId.insert(m_messages[i].id, i);
    return found();
}

int ChatController::attachmentIndex(quint64 key) const
{
    for (int i = 0; i < m_attachments.size(); ++i) {
        if (m_attachments[i].key == key)
            return i;
    }
    return -1;
}

bool ChatController::busy() const
{
    return m_streaming || (m_poller && m_poller->started() && !m_poller->stopped());
}

bool ChatController::uploading() const
{
    return std::any_of(m_attachments.begin(), m_attachments.end(), [](const auto &a) { return a.uploading(); });
}

std::optional<Task> ChatController::task() const
{
    return m_poller ? m_poller->task() : std::nullopt;
}

bool ChatController::modelNoVision() const
{
    return m_error && AssistantErrors::isModelNoVision(m_error);
}

std::optional<TurnRecord> ChatController::turnRecord(const QString &messageId) const
{
    for (const auto &[id, record] : m_turnRecords) {
        if (id == messageId)
            return record;
    }
    return std::nullopt;
}

std::chrono::milliseconds ChatController::elapsed() const
{
    return m_turnStartedAt ? std::chrono::milliseconds(m_turnStartedAt->msecsTo(now())) : std::chrono::milliseconds(0);
}

// Loading -------------------------------------------------------------------------------------

QCoro::Task<> ChatController::load()
{
    if (!m_conversationId || m_disposed)
        co_return;
    QPointer<ChatController> self(this);
    m_loading = true;
    m_loadError = nullptr;
    notify();
    try {
        auto fetching = m_calls.conversation(*m_conversationId);
        const Conversation conversation = co_await std::move(fetching);
        if (!self || m_disposed)
            co_return;
        m_title = conversation.title;
        m_projectId = conversation.projectId;
        m_messages = conversation.messages;
        if (!m_modelChosen)
            m_modelId = conversation.model;
        resumePendingTask();
    } catch (...) {
        if (!self || m_disposed)
            co_return;
        m_loadError = std::current_exception();
    }
    m_loading = false;
    notify();
}

void ChatController::resumePendingTask()
{
    if (m_poller || m_streaming)
        return;
    for (int i = int(m_messages.size()) - 1; i >= 0; --i) {
        const Message &message = m_messages[i];
        if (message.role == MessageRole::user)
            continue;
        if (message.status != MessageStatus::pending || !message.taskId)
            return;
        m_currentMessageId = message.id;
        m_turnStartedAt = message.createdAt ? message.createdAt->toLocalTime() : now();
        startPolling(*message.taskId);
        return;
    }
}

QCoro::Task<> ChatController::reloadSilently()
{
    if (!m_conversationId)
        co_return;
    QPointer<ChatController> self(this);
    // A turn or an undo that starts meanwhile owns the list; this answer would wipe it.
    const quint64 generation = m_turnGeneration;
    try {
        auto fetching = m_calls.conversation(*m_conversationId);
        const Conversation conversation = co_await std::move(fetching);
        if (!self || m_disposed || generation != m_turnGeneration)
            co_return;
        m_title = conversation.title;
        m_projectId = conversation.projectId;
        m_messages = conversation.messages;
        notify();
    } catch (...) {
    }
}

// Sending -------------------------------------------------------------------------------------

QCoro::Task<bool> ChatController::send(QString text)
{
    const QString content = text.trimmed();
    if (content.isEmpty() || !canSend() || m_disposed)
        co_return false;
    QPointer<ChatController> self(this);
    m_unsent = content;
    if (!m_conversationId) {
        auto materialising = materialise();
        const bool created = co_await std::move(materialising);
        if (!self || m_disposed)
            co_return false;
        if (!created) {
            m_unsent.reset();
            co_return false;
        }
    }

    // Only what is pending now goes with this message, and only that is cleared afterwards: an
    // image added while the turn runs waits for the next one.
    QList<quint64> sent;
    QStringList attachmentIds;
    for (const auto &attachment : m_attachments) {
        sent.append(attachment.key);
        if (attachment.uploaded)
            attachmentIds.append(attachment.uploaded->id);
    }

    Message user;
    user.id = nextLocalId();
    user.role = MessageRole::user;
    user.content = content;
    user.createdAt = now();
    m_messages.append(user);

    const std::optional<QString> model = m_modelChosen ? std::optional<QString>(m_modelId) : std::nullopt;
    const QString conversationId = *m_conversationId;
    const ChatCalls::SendMessage &sendMessage = m_calls.sendMessage;
    auto running = runTurn([sendMessage, conversationId, content, attachmentIds, model](AbortSignal abort) {
        return sendMessage(conversationId, content, attachmentIds, model, std::move(abort));
    });
    const bool reached = co_await std::move(running);
    if (!self || m_disposed)
        co_return false;
    m_unsent.reset();
    if (reached) {
        m_attachments.removeIf([&](const PendingAttachment &a) { return sent.contains(a.key); });
        if (model && m_modelId == *model)
            m_modelChosen = false;
    } else {
        const int i = indexOf(user.id);
        if (i >= 0)
            m_messages.removeAt(i);
    }
    notify();
    co_return reached;
}

QCoro::Task<bool> ChatController::materialise()
{
    QPointer<ChatController> self(this);
    m_materialising = true;
    m_error = nullptr;
    notify();
    try {
        auto creating = m_createConversation();
        const QString id = co_await std::move(creating);
        if (!self || m_disposed)
            co_return false;
        if (id.isEmpty())
            std::rethrow_exception(unnamedConversation());
        m_conversationId = id;
    } catch (...) {
        if (!self || m_disposed)
            co_return false;
        m_error = std::current_exception();
        m_materialising = false;
        notify();
        co_return false;
    }

    QList<quint64> queued;
    for (const auto &attachment : m_attachments) {
        if (attachment.queued)
            queued.append(attachment.key);
    }
    std::vector<QCoro::Task<>> uploads;
    for (const quint64 key : queued)
        uploads.push_back(upload(*m_conversationId, key));
    for (auto &running : uploads)
        co_await std::move(running);
    if (!self || m_disposed)
        co_return false;

    // One the user removed meanwhile is not sent, so it cannot hold the message back.
    const bool allUploaded = std::all_of(queued.begin(), queued.end(), [this](quint64 key) {
        const int i = attachmentIndex(key);
        return i < 0 || m_attachments[i].uploaded.has_value();
    });
    m_materialising = false;
    notify();
    co_return allUploaded;
}

QCoro::Task<> ChatController::upload(QString conversationId, quint64 key)
{
    int i = attachmentIndex(key);
    if (i < 0)
        co_return;
    QPointer<ChatController> self(this);
    m_attachments[i].queued = false;
    notify();
    const QByteArray bytes = m_attachments[i].bytes.value_or(QByteArray());
    const QString name = m_attachments[i].name;
    try {
        auto uploading = m_calls.uploadAttachment(conversationId, bytes, name);
        const Attachment uploaded = co_await std::move(uploading);
        if (!self)
            co_return;
        i = attachmentIndex(key);
        if (i >= 0)
            m_attachments[i].uploaded = uploaded;
    } catch (...) {
        if (!self)
            co_return;
        i = attachmentIndex(key);
        if (i >= 0)
            m_attachments[i].error = std::current_exception();
    }
    notify();
}

QCoro::Task<> ChatController::attach(QString name, QByteArray bytes)
{
    PendingAttachment attachment;
    attachment.key = m_nextAttachmentKey++;
    attachment.name = name;
    attachment.bytes = bytes;
    const std::optional<AttachmentProblem> problem = AttachmentRules::check(name, bytes.size());
    if (problem)
        attachment.error = std::make_exception_ptr(AttachmentRejected(*problem));
    else if (!m_conversationId)
        attachment.queued = true;
    m_attachments.append(attachment);
    notify();
    if (problem || !m_conversationId)
        co_return;
    auto uploading = upload(*m_conversationId, attachment.key);
    co_await std::move(uploading);
}

void ChatController::attachRejected(QString name, AttachmentProblem problem)
{
    PendingAttachment attachment;
    attachment.key = m_nextAttachmentKey++;
    attachment.name = std::move(name);
    attachment.error = std::make_exception_ptr(AttachmentRejected(problem));
    m_attachments.append(attachment);
    notify();
}

void ChatController::removeAttachment(const PendingAttachment &attachment)
{
    const int i = attachmentIndex(attachment.key);
    if (i < 0)
        return;
    m_attachments.removeAt(i);
    notify();
}

void ChatController::selectModel(QString key)
{
    if (key == m_modelId && !m_modelChosen)
        return; // the current model again while nothing was chosen: it is not sent
    // The refusal named the model that is now given up; kept, it would warn about the new one.
    if (key != m_modelId && modelNoVision())
        m_error = nullptr;
    m_modelId = std::move(key);
    m_modelChosen = true;
    notify();
}

bool ChatController::showBillingRefusal(const std::exception_ptr &failure)
{
    const bool freeLimit = AssistantErrors::isFreeLimitReached(failure);
    const bool balance = AssistantErrors::isInsufficientBalance(failure);
    if (!freeLimit && !balance)
        return false;
    m_error = nullptr;
    m_insufficientBalance = balance;
    m_freeLimitReached = freeLimit;
    m_freeLimitScope = freeLimit ? AssistantErrors::freeLimitScope(failure) : std::nullopt;
    notify();
    return true;
}

void ChatController::adoptTitleChange(const ConversationTitleChange &change)
{
    if (!m_conversationId || change.id != *m_conversationId || change.title.isEmpty() || change.title == m_title)
        return;
    m_title = change.title;
    notify();
}

void ChatController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_subscription = 0;
    std::exchange(m_abortSignal, AbortSignal()).abort();
    disposePoller();
    // The operation that started the open turn would otherwise wait for ever.
    endRun(false);
}

} // namespace lumaroq
