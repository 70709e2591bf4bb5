// The life of a turn: the streamed run and its events, stop, failure and finish, and the server
// task that a turn may go on as, with the notices the chat hands to the desktop integration.
#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/projects/projects_controller.h"

#include <QPointer>

#include <type_traits>

namespace lumaroq {

namespace {

const QString kInsufficientBalance = QStringLiteral("insufficient_balance");
const QString kFreeLimitReached = QStringLiteral("free_limit_reached");

template<typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template<typename... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

QCoro::Task<bool> ChatController::runTurn(OpenStream open)
{
    // A second run would take the first one's stream over: the first could no longer be stopped
    // and its text would land in the new answer.
    if (busy() || m_disposed)
        co_return false;
    m_editingMessageId.reset();
    m_editDraft.reset();
    m_error = nullptr;
    m_insufficientBalance = false;
    m_freeLimitReached = false;
    m_freeLimitScope.reset();
    disposePoller();
    ++m_turnGeneration;

    Message placeholder;
    placeholder.id = nextLocalId();
    placeholder.role = MessageRole::assistant;
    placeholder.status = MessageStatus::pending;
    placeholder.createdAt = now();
    m_messages.append(placeholder);
    m_currentMessageId = placeholder.id;
    m_turnStartedAt = now();
    m_streaming = true;
    notify();

    const auto completer = VexarinSharedFuture<bool>::pending();
    m_runCompleter = completer;
    m_abortSignal = AbortSignal::create();
    m_pendingTask = false;
    m_eventSeen = false;
    m_messageSeen = false;
    const quint64 run = ++m_runs;
    m_subscription = run;
    try {
        follow(open(m_abortSignal), run);
    } catch (...) {
        failStream(std::current_exception());
    }
    const bool reached = co_await completer;
    co_return reached;
}

QCoro::Task<> ChatController::follow(ChatStream stream, quint64 run)
{
    QPointer<ChatController> self(this);
    // A stopped or disposed run forgets its number; whatever the stream still brings is dropped.
    const auto live = [&] { return self && !m_disposed && m_subscription == run; };
    try {
        auto it = co_await stream.begin();
        if (!live())
            co_return;
        while (it != stream.end()) {
            apply(*it);
            if (!live())
                co_return;
            co_await ++it;
            if (!live())
                co_return;
        }
    } catch (...) {
        if (live())
            failStream(std::current_exception());
        co_return;
    }
    finishStream();
}

void ChatController::apply(const ChatEvent &event)
{
    m_eventSeen = true;
    m_unsent.reset();
    const int i = indexOf(m_currentMessageId);
    std::visit(Overloaded {
                   [&](const ChatTaskEvent &e) {
                       if (i < 0)
                           return;
                       Message::Changes changes;
                       changes.taskId = e.taskId;
                       if (!e.messageId.isEmpty()) {
                           changes.id = e.messageId;
                           m_currentMessageId = e.messageId;
                       }
                       m_messages[i] = m_messages[i].copyWith(changes);
                   },
                   [&](const ChatDeltaEvent &e) {
                       if (i >= 0)
                           m_messages[i].content += e.text;
                   },
                   [&](const ChatPendingEvent &e) {
                       m_pendingTask = true;
                       if (i >= 0)
                           m_messages[i].taskId = e.taskId;
                       startPolling(e.taskId);
                   },
                   [&](const ChatReceiptEvent &e) {
                       if (i >= 0)
                           m_messages[i].receipt = e.receipt;
                   },
                   [&](const ChatErrorEvent &e) {
                       const bool billing = e.code == kInsufficientBalance || e.code == kFreeLimitReached;
                       if (e.code == kInsufficientBalance)
                           m_insufficientBalance = true;
                       if (e.code == kFreeLimitReached) {
                           m_freeLimitReached = true;
                           m_freeLimitScope = e.scope;
                       }
                       if (i < 0)
                           return;
                       Message &answer = m_messages[i];
                       answer.status = MessageStatus::error;
                       // A billing refusal shows as a notice of its own, not as the answer's text.
                       if (answer.content.isEmpty() && !billing)
                           answer.content = e.message;
                   },
                   [&](const ChatMessageEvent &e) {
                       m_messageSeen = true;
                       if (i < 0)
                           return;
                       Message replacement = e.message;
                       // Without an id of its own the answer would lose the one it is found by.
                       if (replacement.id.isEmpty())
                           replacement.id = m_messages[i].id;
                       m_messages[i] = replacement;
                       m_currentMessageId = replacement.id;
                   },
                   [&](const ChatDoneEvent &) {},
               },
               event);
    notify();
}

void ChatController::finishStream()
{
    m_streaming = false;
    m_subscription = 0;
    m_abortSignal = AbortSignal();
    if (m_pendingTask) {
        const std::optional<Task> last = task();
        if (last && TaskPoller::isTerminal(last->status))
            finishTurn(last->message.has_value());
        else if (m_poller && m_poller->stopped())
            abandonTurn();
        // Otherwise the poller goes on and the turn ends when the task does.
    } else {
        const int i = indexOf(m_currentMessageId);
        if (i >= 0 && m_messages[i].status == MessageStatus::pending)
            m_messages[i].status = MessageStatus::complete;
        noticeAnswer();
        finishTurn(m_messageSeen);
    }
    notify();
    endRun(true);
}

void ChatController::failStream(std::exception_ptr failure)
{
    m_subscription = 0;
    m_abortSignal = AbortSignal();
    m_streaming = false;
    if (!m_poller)
        m_turnStartedAt.reset();
    if (AssistantErrors::isInsufficientBalance(failure))
        m_insufficientBalance = true;
    if (AssistantErrors::isFreeLimitReached(failure)) {
        m_freeLimitReached = true;
        m_freeLimitScope = AssistantErrors::freeLimitScope(failure);
    }
    const bool billingShown = m_insufficientBalance || m_freeLimitReached;
    m_error = billingShown ? nullptr : failure;
    bool reached = false;
    if (m_eventSeen) {
        const int i = indexOf(m_currentMessageId);
        if (i >= 0)
            m_messages[i].status = MessageStatus::error;
        // Unless a task goes on with it, the turn is over: the answer is no longer the running
        // one, so it shows as final and offers its actions.
        if (!m_poller)
            m_currentMessageId.reset();
        reached = true;
    } else {
        const QString placeholder = m_currentMessageId.value_or(QString());
        m_messages.removeIf([&](const Message &m) { return m_currentMessageId && m.id == placeholder; });
        m_currentMessageId.reset();
    }
    notify();
    endRun(reached);
}

void ChatController::stop()
{
    if (!m_streaming || m_subscription == 0)
        return;
    m_subscription = 0;
    m_streaming = false;
    std::exchange(m_abortSignal, AbortSignal()).abort();
    if (m_pendingTask) {
        // The service goes on with the task whatever the client does, so the chat keeps following
        // it: its answer, an approval it waits for and its notice still come, and the chat stays
        // busy until the task ends.
        const std::optional<Task> last = task();
        if (last && TaskPoller::isTerminal(last->status))
            finishTurn(last->message.has_value());
        else if (m_poller && m_poller->stopped())
            abandonTurn();
    } else {
        const int i = indexOf(m_currentMessageId);
        if (i >= 0 && m_messages[i].content.isEmpty()) {
            m_messages.removeAt(i);
        } else if (i >= 0 && m_messages[i].status == MessageStatus::pending) {
            m_messages[i].status = MessageStatus::complete;
        }
        finishTurn(true);
    }
    notify();
    endRun(true);
}

void ChatController::endRun(bool result)
{
    if (!m_runCompleter)
        return;
    const auto completer = *m_runCompleter;
    m_runCompleter.reset();
    completer.complete(result);
}

void ChatController::finishTurn(bool finalMessageGiven)
{
    const std::optional<Task> last = task();
    if (m_currentMessageId && m_turnStartedAt && last) {
        const TurnRecord record {elapsed(), *last};
        auto it = std::find_if(m_turnRecords.begin(), m_turnRecords.end(),
                               [&](const auto &entry) { return entry.first == *m_currentMessageId; });
        if (it != m_turnRecords.end())
            it->second = record;
        else
            m_turnRecords.emplace_back(*m_currentMessageId, record);
    }
    m_turnStartedAt.reset();
    m_currentMessageId.reset();
    if (m_onTurnFinished)
        m_onTurnFinished();
    if (!finalMessageGiven)
        reloadSilently(); // runs on by itself: the answer's final form and id come from the service
}

void ChatController::abandonTurn()
{
    m_turnStartedAt.reset();
    m_currentMessageId.reset();
    disposePoller();
}

// Following a task ---------------------------------------------------------------------------

void ChatController::startPolling(const QString &taskId)
{
    disposePoller();
    m_poller = new TaskPoller(m_calls.task, taskId, m_options.polling, this);
    m_lastNoticedStatus.reset();
    connect(m_poller, &TaskPoller::changed, this, &ChatController::onPollerChanged);
    m_poller->start();
}

void ChatController::disposePoller()
{
    if (!m_poller)
        return;
    TaskPoller *poller = std::exchange(m_poller, nullptr);
    poller->disconnect(this);
    poller->dispose();
    // Its own request may still be out, or this may run inside its notification.
    poller->deleteLater();
}

void ChatController::onPollerChanged()
{
    if (!m_poller || m_disposed)
        return;
    const std::optional<Task> polled = m_poller->task();
    const bool terminal = polled && TaskPoller::isTerminal(polled->status);
    if (polled) {
        noticeTask(*polled);
        const int i = indexOf(m_currentMessageId);
        if (!terminal && i >= 0) {
            Message &answer = m_messages[i];
            if (!polled->files.isEmpty())
                answer.files = mergeFiles(answer.files, polled->files);
            if (!polled->sources.isEmpty())
                answer.sources = mergeSources(answer.sources, polled->sources);
        } else if (terminal) {
            if (i >= 0) {
                const Message &current = m_messages[i];
                Message replacement = polled->message
                    ? *polled->message
                    : current.copyWith({.status = polled->status == TaskStatus::succeeded ? MessageStatus::complete
                                                                                          : MessageStatus::error});
                if (replacement.id.isEmpty())
                    replacement.id = current.id;
                // Nothing shown while the task ran is lost with the final message.
                replacement.files = mergeFiles(replacement.files, current.files + polled->files);
                replacement.sources = mergeSources(replacement.sources, current.sources + polled->sources);
                m_messages[i] = replacement;
                m_currentMessageId = replacement.id;
            }
            if (!m_streaming)
                finishTurn(polled->message.has_value());
        }
    }
    // Turned away (401, 403, 404) before the task ended: nothing follows the turn any more, so it
    // must neither keep the chat busy nor offer an approval that cannot be answered.
    if (!terminal && m_poller && m_poller->stopped() && !m_streaming)
        abandonTurn();
    notify();
}

void ChatController::noticeTask(const Task &task)
{
    if (m_lastNoticedStatus == task.status)
        return;
    m_lastNoticedStatus = task.status;
    switch (task.status) {
    case TaskStatus::awaitingApproval:
        handOver(TurnNoticeKind::approval, {}, task.approval ? std::optional<QString>(task.approval->tool) : std::nullopt);
        break;
    case TaskStatus::succeeded:
        handOver(TurnNoticeKind::taskSucceeded);
        break;
    case TaskStatus::failed:
        handOver(TurnNoticeKind::taskFailed);
        break;
    default:
        break;
    }
}

void ChatController::noticeAnswer()
{
    if (!m_turnStartedAt || !m_currentMessageId)
        return;
    for (int i = int(m_messages.size()) - 1; i >= 0; --i) {
        if (m_messages[i].id != *m_currentMessageId)
            continue;
        if (m_messages[i].status == MessageStatus::complete)
            handOver(TurnNoticeKind::answer, m_messages[i].content);
        return;
    }
}

void ChatController::handOver(TurnNoticeKind kind, QString text, std::optional<QString> tool)
{
    if (!m_onNotice)
        return;
    try {
        TurnNotice notice;
        notice.kind = kind;
        notice.conversationId = m_conversationId.value_or(QString());
        notice.title = m_title;
        notice.text = std::move(text);
        notice.tool = std::move(tool);
        notice.elapsed = elapsed();
        m_onNotice->notice(notice);
    } catch (...) {
        // A notification that cannot be shown must not break the chat.
    }
}

// Making a controller ------------------------------------------------------------------------

namespace {

// A free coroutine with its arguments by value: the maker's closure may be gone before it resumes.
// Through the library when there is one, so that the new conversation is listed and selected.
QCoro::Task<QString> createIn(AssistantApi *api, std::optional<QString> project, QPointer<ProjectsController> projects,
                              QPointer<ConversationListController> library)
{
    QString id;
    if (library) {
        auto creating = library->create(project);
        id = co_await std::move(creating);
    } else {
        auto creating = api->createConversation(project);
        id = co_await std::move(creating);
    }
    // Not waited for: the project's conversation count changed.
    if (project && projects)
        (void)projects->refresh();
    co_return id;
}

} // namespace

ChatController *newChatController(const ChatContext &context, std::optional<QString> conversationId,
                                  std::optional<QString> projectId, QObject *parent)
{
    AssistantApi *api = &context.api;
    // An existing conversation takes its project from the service.
    const std::optional<QString> project = conversationId ? std::nullopt : projectId;
    QPointer<ProjectsController> projects(context.projects);
    QPointer<ConversationListController> library(context.conversations);
    auto create = [api, project, projects, library]() { return createIn(api, project, projects, library); };
    auto finished = [refresh = context.refreshAccount, library] {
        if (refresh)
            refresh();
        if (library)
            (void)library->refresh();
    };
    auto *controller = new ChatController(ChatCalls::of(*api), std::move(conversationId), std::move(create),
                                          context.notices, std::move(finished), project, context.options, parent);
    if (library) {
        QObject::connect(library, &ConversationListController::titleChanged, controller,
                         &ChatController::adoptTitleChange);
    }
    controller->load(); // runs on by itself
    return controller;
}

} // namespace lumaroq
