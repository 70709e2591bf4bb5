#pragma once

#include "vexarin_ai/api/records/transcription.h"
#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/chat/page/chat_status_area.h"
#include "vexarin_ai/features/home/empty_home.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QPlainTextEdit;
class QAbstractButton;
class QVariantAnimation;
class QVBoxLayout;
class VexarinFocusKeeper;

namespace lumaroq {

class ChatMessageList;
class ComposerDrafts;
class Composer;
struct MessageBubbleInputs;
class ConnectionDirectory;
class ConversationListController;
class DeviceService;
class ModelsController;
class ProjectsController;
class ReadAloudController;
class SidePanelController;

// The image files picked for the composer's Attach (jpg, jpeg, png, webp, gif; several at once),
// full paths in the dialog's order; empty when cancelled. Replaceable for tests.
extern std::function<QStringList(QWidget *parent)> pickImageFiles;

// What a chat's views find above them; optional ones are null or empty.
struct ChatViewContext {
    AppLocalizations l10n = AppLocalizations::forLocale(QLocale());
    AnswerContext answers;
    // The chat's AssistantApi::transcribe, for dictation.
    std::function<QCoro::Task<Transcription>(QByteArray audio, QString fileName)> transcribe;
    ModelsController *models = nullptr;
    DeviceService *device = nullptr;
    ConnectionDirectory *directory = nullptr;
    // The account's projects, for the project label of the title bars.
    ProjectsController *projects = nullptr;
    // The conversation library, whose rows give the title bars their titles and projects.
    ConversationListController *conversations = nullptr;
    // Null: ReadAloudController::shared().
    ReadAloudController *readAloud = nullptr;
    // The shell's side panel, where the answers' code blocks open their code; null without one.
    SidePanelController *sidePanel = nullptr;
    // Reloads the conversation library (a fork made a conversation there); empty without one.
    std::function<void()> refreshConversations;
    // Where the composer leaves its text when the service ends the session, and finds it again
    // after the account signs in anew; null without one.
    ComposerDrafts *drafts = nullptr;
};

// One conversation on screen: the message list with its follow-the-end scrolling and the jump
// button, the status of the running turn under its answer, the notices and the composer, or the
// empty home while the conversation has no messages. The body owns the composer's text field, so
// that what the user typed survives the switch from the empty home to the list, and it is the
// body's composer that a session which the service ended leaves its draft from (the field and a send
// that had not reached the service) and that finds it again, for its account and conversation.
//
// Changes of the controller are gathered and shown once a frame, however many arrive. Escape
// anywhere inside stops a streaming turn. The body goes with its controller: a body never follows
// another conversation (the page and the pane make a new one), and when it goes it stops reading
// aloud an answer of its conversation.
//
// Key texts: "chat-body", "message-list", "scroll-to-bottom", "chat-notices", "chat-error-notice",
// "chat-loading".
class ChatBody : public QWidget {
    Q_OBJECT
public:
    ChatBody(ChatViewContext context, ChatController &chat, ConversationOpener opener, bool dropTarget,
             QWidget *parent = nullptr);
    ~ChatBody() override;

    ChatController *chat() const { return m_chat; }
    QPlainTextEdit *field() const { return m_field; }
    Composer *composer() const { return m_composer; }
    ChatMessageList *list() const { return m_list; }
    EmptyHome *emptyHome() const { return m_emptyHome; }
    bool showJump() const { return m_showJump; }
    // Runs a pending refresh now (tests; the frame timer does it otherwise).
    void flush();
    // The body leaves the screen for good (its page shows another conversation): stops reading aloud an
    // answer of its conversation as a step of its own, now rather than whenever the body is deleted.
    // Its deletion does the same when this was not called.
    void leave();
    // How many refreshes have run.
    int refreshes() const { return m_refreshes; }

    // The body's actions.
    QCoro::Task<> send();
    QCoro::Task<> pickFiles();
    QCoro::Task<> submitEdit(Message message, QString text);
    QCoro::Task<> undo();
    QCoro::Task<> fork(Message message);
    void suggest(const QString &text);

    static constexpr int frameMs = 16;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { none, loading, failed, list, empty };

    void scheduleRefresh();
    void refresh();
    void setMode(Mode mode);
    void refreshNotices();
    void refreshRows();
    MessageBubbleInputs inputsFor(const Message &message);
    // wasNearEnd: the list was near its end before this refresh changed its rows.
    void followTheEnd(bool wasNearEnd);
    void settle(bool keepEnd, int tries, int userScrolls);
    void updateJump();
    void placeJump();
    void updateInsets();
    void focusComposer();
    void stopReading();
    ReadAloudController &readAloud() const;
    QWidget *statusFor(const Message &message);

    ChatViewContext m_context;
    QPointer<ChatController> m_chat;
    bool m_left = false;
    ConversationOpener m_opener;
    QPlainTextEdit *m_field;
    VexarinFocusKeeper *m_focus = nullptr;
    Composer *m_composer = nullptr;
    QWidget *m_composerArea;
    QVBoxLayout *m_composerLayout;
    QWidget *m_notices;
    QVBoxLayout *m_noticesLayout;
    QVBoxLayout *m_inner;
    Mode m_mode = Mode::none;
    QWidget *m_modeView = nullptr;
    QWidget *m_listArea = nullptr;
    ChatMessageList *m_list = nullptr;
    QAbstractButton *m_jump = nullptr;
    QPointer<EmptyHome> m_emptyHome;
    QHash<QString, QPointer<ChatStatusArea>> m_status;
    // The messages whose bubbles were handed their status view since the last refresh.
    QSet<QString> m_statusGiven;
    QTimer m_frame;
    QElapsedTimer m_sinceRefresh;
    int m_lastCount = 0;
    qsizetype m_lastLength = 0;
    bool m_showJump = false;
    QString m_noticeKey;
    int m_refreshes = 0;
    std::function<void()> m_removeDraftSource;
};

} // namespace lumaroq
