#pragma once

#include "vexarin_ai/api/abort_signal.h"
#include "vexarin_ai/api/attachment_rules.h"
#include "vexarin_ai/api/records/message.h"
#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/api/records/undone_turn.h"
#include "vexarin_ai/features/chat/turn/chat_calls.h"
#include "vexarin_ai/features/chat/turn/pending_attachment.h"
#include "vexarin_ai/features/chat/turn/task_poller.h"
#include "vexarin_ai/features/chat/turn/turn_notice.h"
#include "vexarin_ai/features/conversations/conversation_title_change.h"

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace lumaroq {

class AssistantApi;
class ConversationListController;
class ProjectsController;

// Provided above a chat by whoever owns its controller: switches that chat to another conversation.
struct ConversationOpener {
    std::function<void(QString conversationId)> open;
};

// The finished state of a turn that ran as a polled task, kept per answer id.
struct TurnRecord {
    std::chrono::milliseconds elapsed {0};
    Task task;
};

// What tests replace; each default is written beside it.
struct ChatControllerOptions {
    using Clock = std::function<QDateTime()>;
    // Default: the local time now.
    Clock clock;
    // The pace of the task poller of every turn.
    TaskPollerOptions polling;
};

// What a chat finds above it in the program; required ones as references, optional ones as
// pointers or empty functions.
struct ChatContext {
    AssistantApi &api;
    // The desktop integration, when it was made.
    TurnNoticeSink *notices = nullptr;
    // Refreshes the account summary (the balance changed); started at the end of every turn.
    std::function<void()> refreshAccount;
    ChatControllerOptions options = {};
    // The account's projects list: refreshed after a conversation was created in a project, whose
    // conversation count has changed.
    ProjectsController *projects = nullptr;
    // The conversation library: a new conversation is created through it, its renames reach the
    // chat, and a finished turn reloads it (a new title or order). Without it the chat creates
    // conversations on the service itself.
    ConversationListController *conversations = nullptr;
};

// One conversation while it is open on screen: its messages, at most one running turn (a user
// message and the answer streaming in, and the server task it may go on as), the images waiting
// for the next message, the model for the next message and the last failure with its billing
// flags. A change notifier: every view of the chat rebuilds on changed(); after dispose() nothing
// notifies any more.
//
// Lifetime: made by newChatController, ended by dispose() and then deleteLater(). Operations that
// resume after the controller was disposed change only the disposed controller; a send whose turn
// was still open completes with false. No operation throws: failures are kept as values (error(),
// loadError(), an attachment's error) for the views to show.
class ChatController : public QObject {
    Q_OBJECT
public:
    using CreateConversation = std::function<QCoro::Task<QString>()>;

    ChatController(ChatCalls calls, std::optional<QString> conversationId, CreateConversation createConversation,
                   TurnNoticeSink *onNotice, std::function<void()> onTurnFinished, std::optional<QString> projectId,
                   ChatControllerOptions options = {}, QObject *parent = nullptr);
    ~ChatController() override;

    const QList<Message> &messages() const { return m_messages; }
    const QList<PendingAttachment> &attachments() const { return m_attachments; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &conversationId() const { return m_conversationId; }
    const std::optional<QString> &projectId() const { return m_projectId; }
    bool loading() const { return m_loading; }
    std::exception_ptr loadError() const { return m_loadError; }
    bool materialising() const { return m_materialising; }
    bool streaming() const { return m_streaming; }
    const std::optional<QString> &currentMessageId() const { return m_currentMessageId; }
    const std::optional<QDateTime> &turnStartedAt() const { return m_turnStartedAt; }
    bool pendingTask() const { return m_pendingTask; }
    std::exception_ptr error() const { return m_error; }
    bool insufficientBalance() const { return m_insufficientBalance; }
    bool freeLimitReached() const { return m_freeLimitReached; }
    const std::optional<QString> &freeLimitScope() const { return m_freeLimitScope; }
    const QString &modelId() const { return m_modelId; }
    bool modelChosen() const { return m_modelChosen; }
    bool disposed() const { return m_disposed; }
    // The text of the send that has not reached the service yet: from the start of send() (while the
    // conversation is created and the request opens) until its first event, or until send() ends.
    // What a session that ends meanwhile must not lose.
    const std::optional<QString> &unsentText() const { return m_unsent; }

    // Streaming, or a poller that has started and not stopped.
    bool busy() const;
    // Some pending attachment is uploading.
    bool uploading() const;
    bool canSend() const { return !busy() && !uploading() && !m_materialising; }
    // The poller's latest task; none without a poller.
    std::optional<Task> task() const;
    const TaskPoller *poller() const { return m_poller; }
    bool modelNoVision() const;
    std::optional<TurnRecord> turnRecord(const QString &messageId) const;
    const std::vector<std::pair<QString, TurnRecord>> &turnRecords() const { return m_turnRecords; }

    // Loads the whole conversation, then follows its last answer when the service still works on it.
    QCoro::Task<> load();
    // True when the turn reached the service; false for a blank text, while not canSend(), or when
    // the turn failed before any event (the caller puts the text back into the composer).
    QCoro::Task<bool> send(QString text);
    // Ends a streaming turn at once; the HTTP request ends and nothing more of it arrives.
    void stop();
    QCoro::Task<> attach(QString name, QByteArray bytes);
    void attachRejected(QString name, AttachmentProblem problem);
    void removeAttachment(const PendingAttachment &attachment);
    void selectModel(QString key);
    // Shows a balance or free-limit refusal that happened elsewhere; false for any other failure.
    bool showBillingRefusal(const std::exception_ptr &failure);
    // The conversation list's rename events: only one of this conversation with a new, non-empty
    // title changes anything.
    void adoptTitleChange(const ConversationTitleChange &change);
    void dispose();

    // The turn operations --------------------------------------------------------------------
    // A message whose id begins with "local-" was made here and is not known to the service by that
    // id: edit and fork find it there by its place among the messages of its kind, regenerate
    // refuses it. Like send, an operation that would start a turn while the chat is busy gives
    // false, so that a running turn stays the one that Stop ends.

    // The user message whose inline editor is open, and the text put back into it after a failed edit.
    const std::optional<QString> &editingMessageId() const { return m_editingMessageId; }
    const std::optional<QString> &editDraft() const { return m_editDraft; }
    // An approval decision, or an undo, is in flight.
    bool deciding() const { return m_deciding; }
    bool undoing() const { return m_undoing; }

    bool canEdit(const Message &message) const;
    bool canRegenerate(const Message &message) const;
    bool canUndo(const Message &message) const;
    // Also while a turn runs, at any finished message.
    bool canFork(const Message &message) const;

    void startEdit(const Message &message);
    // Opens the editor on the last user message; false when there is none or it cannot be edited.
    bool startEditLast();
    void cancelEdit();
    // Replaces the message's text and runs the conversation again from it; everything after it is
    // dropped. False when nothing was sent, or when the run failed before any event: the list then
    // comes back as it was and the editor reopens with the text.
    QCoro::Task<bool> edit(Message message, QString text);
    // Runs the last answer again; a run that fails before any event puts the old answer back.
    QCoro::Task<bool> regenerate(Message message);
    // Runs the answer again with a stronger model; the new answer comes after the old one.
    QCoro::Task<bool> retryStronger(Message message);
    // Takes the last turn back at once and gives what it held, its images back among the pending
    // attachments; none when there was nothing to undo here or the service refused (the list is
    // then restored and error() tells why).
    QCoro::Task<std::optional<UndoneTurn>> undoLastTurn();
    // The id of a new conversation that branches off at the message; this chat does not change.
    // Fails with a ChatStateError for a message that cannot be forked or that the service's copy
    // does not hold, or with the service's failure.
    QCoro::Task<QString> fork(Message message);
    // Decide the approval that the followed task waits for; nothing without one, or while another
    // decision is in flight. A failure lands in error(); for an approval that was closed meanwhile
    // the task is fetched once more.
    QCoro::Task<> approve();
    QCoro::Task<> reject();
    // A generated file's contents: one request per file id for the controller's life, shared by all
    // who ask. A failure is handed to the callers and forgotten, so that the next ask tries again,
    // except a 404: a missing file stays missing.
    VexarinSharedFuture<QByteArray> fileBytes(const QString &fileId);

signals:
    void changed();

private:
    // The run of every turn: `open` is given the abort signal and opens the turn's event stream.
    // Gives true when the turn reached the service (see send).
    using OpenStream = std::function<ChatStream(AbortSignal abort)>;
    QCoro::Task<bool> runTurn(OpenStream open);

    void notify();
    QDateTime now() const;
    QString nextLocalId();
    int indexOf(const std::optional<QString> &messageId) const;
    int attachmentIndex(quint64 key) const;

    QCoro::Task<bool> materialise();
    QCoro::Task<> upload(QString conversationId, quint64 key);
    QCoro::Task<> follow(ChatStream stream, quint64 run);
    void apply(const ChatEvent &event);
    void finishStream();
    void failStream(std::exception_ptr failure);
    void finishTurn(bool finalMessageGiven);
    void endRun(bool result);
    // A turn whose poller was turned away (401, 403, 404) before its task ended.
    void abandonTurn();
    QCoro::Task<> reloadSilently();

    int lastUserIndex() const;
    QCoro::Task<> decide(bool approved);
    QCoro::Task<> relayFileBytes(QString fileId, quint64 serial, VexarinSharedFuture<QByteArray> bytes);

    void resumePendingTask();
    void startPolling(const QString &taskId);
    void disposePoller();
    void onPollerChanged();
    void noticeTask(const Task &task);
    void noticeAnswer();
    void handOver(TurnNoticeKind kind, QString text = {}, std::optional<QString> tool = std::nullopt);
    std::chrono::milliseconds elapsed() const;

    ChatCalls m_calls;
    CreateConversation m_createConversation;
    TurnNoticeSink *m_onNotice = nullptr;
    std::function<void()> m_onTurnFinished;
    ChatControllerOptions m_options;

    std::optional<QString> m_conversationId;
    std::optional<QString> m_projectId;
    QString m_title;
    QList<Message> m_messages;
    // Where indexOf last found each id; checked against m_messages on every use, built again on a miss.
    mutable QHash<QString, int> m_indexOfId;
    bool m_loading = false;
    std::exception_ptr m_loadError;
    bool m_materialising = false;
    bool m_streaming = false;
    std::optional<QString> m_currentMessageId;
    std::optional<QDateTime> m_turnStartedAt;
    bool m_pendingTask = false;
    TaskPoller *m_poller = nullptr;
    std::optional<TaskStatus> m_lastNoticedStatus;
    std::exception_ptr m_error;
    bool m_insufficientBalance = false;
    bool m_freeLimitReached = false;
    std::optional<QString> m_freeLimitScope;
    QString m_modelId = QStringLiteral("auto");
    bool m_modelChosen = false;
    QList<PendingAttachment> m_attachments;
    quint64 m_nextAttachmentKey = 1;

    // The open event stream: its run number (0: none) and abort signal. Stopping forgets the run,
    // so that whatever the stream still delivers finds a newer number and is dropped.
    quint64 m_subscription = 0;
    quint64 m_runs = 0;
    AbortSignal m_abortSignal;
    std::optional<VexarinSharedFuture<bool>> m_runCompleter;
    bool m_eventSeen = false;
    std::optional<QString> m_unsent;
    bool m_messageSeen = false;
    // Goes up with every turn (and undo) that starts; a silent reload begun before drops its result.
    quint64 m_turnGeneration = 0;

    std::vector<std::pair<QString, TurnRecord>> m_turnRecords; // in insertion order
    qint64 m_localCounter = 0;
    bool m_disposed = false;

    std::optional<QString> m_editingMessageId;
    std::optional<QString> m_editDraft;
    bool m_deciding = false;
    bool m_undoing = false;
    // By file id; the serial tells an entry from a later one for the same id.
    struct CachedFile {
        VexarinSharedFuture<QByteArray> bytes;
        quint64 serial = 0;
    };
    std::map<QString, CachedFile> m_fileBytesCache;
    quint64 m_fileBytesSerial = 0;
};

// The only maker of chat controllers: the one of an existing conversation (its project comes from
// the service) or of a new chat, optionally in a project. Starts loading without waiting.
// The caller owns the controller: dispose() it, then deleteLater().
ChatController *newChatController(const ChatContext &context, std::optional<QString> conversationId,
                                  std::optional<QString> projectId = std::nullopt, QObject *parent = nullptr);

} // namespace lumaroq
