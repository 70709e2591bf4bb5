#pragma once

#include "vexarin_ai/api/records/conversation_summary.h"
#include "vexarin_ai/api/records/project.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/page_frame.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace lumaroq {

class AppServices;
class LimitedTextEdit;
class ProgressRing;
class ProjectController;
class ProjectsController;

// What the project page finds above it; required ones as references, optional ones as pointers or
// empty functions.
struct ProjectScreenContext {
    AppServices &services;
    // The account's projects list, which the page's controller writes every project back into.
    ProjectsController *projects = nullptr;
    // Refreshes the conversation library (a deleted project's conversations are outside it now).
    std::function<void()> refreshConversations;
};

// The page of one project: its name with rename and delete, "New chat in this project", the
// instructions with Save, the reference files with upload and per-file delete, and the project's
// conversations with Load more. It owns one ProjectController for its whole life, made and loading
// at once, and disposes it when the page goes; answers that come later change only that disposed
// controller, and the page's snack bars, reloads and closing are skipped once it has gone.
//
// The instructions field is filled once, from the first project the controller knows after its
// load has ended, so later answers never overwrite what the user is typing. It takes at most 8000
// characters (the field refuses more and shows the count) and 4 to 6 lines of height.
//
// The host decides what opening a conversation and starting a chat do; the page reloads the first
// page of its conversations when either completes.
//
// Key texts: "project-page", "project-back", "project-title", "project-rename", "project-delete",
// "project-delete-dialog", "project-delete-confirm", "project-delete-cancel", "project-loading",
// "project-new-chat", "project-instructions", "project-instructions-count",
// "project-instructions-save", "project-upload", "project-upload-progress", "project-files-hint",
// "project-file-", "project-file-size-", "project-file-truncated-" and "project-file-delete-"
// followed by a file id, "project-conversations-loading", "project-conversations-empty",
// "project-conversation-" followed by a conversation id, "project-load-more".
class ProjectScreen : public PageFrame {
    Q_OBJECT
public:
    static constexpr int maxInstructions = 8000;
    static constexpr int maxWidth = 760;

    using OpenConversation = std::function<QCoro::Task<>(QWidget *context, QString conversationId)>;
    using NewChat = std::function<QCoro::Task<>(QWidget *context, QString projectId)>;

    ProjectScreen(ProjectScreenContext context, QString projectId, OpenConversation onOpenConversation,
                  NewChat onNewChat, QWidget *parent = nullptr,
                  AppLocalizations l10n = AppLocalizations::forLocale(QLocale()));
    ~ProjectScreen() override;

    ProjectController &controller() const { return *m_project; }
    // What the instructions were last synchronised with or saved as; none before the first.
    const std::optional<QString> &savedInstructions() const { return m_savedInstructions; }

protected:
    void restyle() override;

private:
    QWidget *buildContent();
    void rebuild();
    void syncInstructions();
    void updateSave();
    void rebuildFiles();
    void rebuildConversations();

    void say(const QString &text);
    // Awaits the action; a failure, while the page is still there, becomes a snack bar.
    static QCoro::Task<> run(QPointer<ProjectScreen> self, QCoro::Task<> action);
    static QCoro::Task<> after(QPointer<ProjectScreen> self, QCoro::Task<> action);
    QCoro::Task<> saveInstructions();
    QCoro::Task<> upload();
    QCoro::Task<> rename();
    QCoro::Task<> deleteProject();

    AppLocalizations m_l10n;
    ProjectScreenContext m_context;
    ProjectController *m_project;
    OpenConversation m_onOpenConversation;
    NewChat m_onNewChat;
    std::optional<QString> m_savedInstructions;

    // What the file and conversation rows were last built from. A change of the controller that
    // leaves them as they are keeps the rows: rows built again while the page is shown appear only
    // after a queued step of the layout, and the one under the pointer or with the focus would lose it.
    struct ShownConversations {
        QList<ConversationSummary> held;
        bool waiting = false;
        std::exception_ptr failure;
        bool more = false;
        bool operator==(const ShownConversations &) const = default;
    };
    std::optional<QList<ProjectFile>> m_shownFiles;
    std::optional<ShownConversations> m_shownConversations;

    QToolButton *m_rename = nullptr;
    QToolButton *m_delete = nullptr;
    LimitedTextEdit *m_instructions = nullptr;
    QLabel *m_instructionsCount = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_upload = nullptr;
    ProgressRing *m_uploadRing = nullptr;
    QVBoxLayout *m_files = nullptr;
    QVBoxLayout *m_conversations = nullptr;
};

} // namespace lumaroq
