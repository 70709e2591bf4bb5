#pragma once

#include "vexarin_ai/api/records/conversation_summary.h"
#include "vexarin_ai/api/records/project.h"

#include <QList>
#include "vexarin_ai/ui/change_notifier.h"
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumaroq {

class AssistantApi;
class ProjectsController;

// One project while its page is open: the project, its conversations page by page, and the
// operations on it. Every project it obtains, from the service or changed here, goes into the
// application-wide list as well, so the sidebar, the projects page and the chat's label show the
// same name and files.
//
// Guards: one conversation load and one instructions save at a time (a second call while one runs
// does nothing); uploads, renames and file deletions may overlap. Only the file deletion is
// optimistic. Operations that fail pass the service's failure on; load() and loadConversations()
// never fail and keep their failures in error() and conversationsError().
//
// Lifetime: the page hands it to release() when it goes. Answers that come after that still update
// its fields and the application-wide list, but nothing is notified; it is deleted once the last
// call has ended.
class ProjectController : public ChangeNotifier {
    Q_OBJECT
public:
    // projects: the application-wide list when the page has one; may be null.
    ProjectController(AssistantApi &api, QString projectId, ProjectsController *projects, QObject *parent = nullptr);

    const QString &projectId() const { return m_projectId; }
    // The project this controller received last, else the list's entry for the id, else none.
    std::optional<Project> project() const;
    bool loading() const { return m_loading; }
    const std::exception_ptr &error() const { return m_error; }
    QList<ConversationSummary> conversations() const { return m_conversations; }
    const std::optional<QString> &cursor() const { return m_cursor; }
    bool loadingConversations() const { return m_loadingConversations; }
    const std::exception_ptr &conversationsError() const { return m_conversationsError; }
    bool savingInstructions() const { return m_savingInstructions; }
    bool uploading() const { return m_uploading; }

    // The project and the first page of its conversations, side by side; ends when both have.
    QCoro::Task<> load();
    // The first page (replacing what is held), or with more the next one (appended, without the ids
    // already held). Does nothing while a load runs, or for more when there is no next page.
    QCoro::Task<> loadConversations(bool more = false);
    // Blank instructions clear them on the service.
    QCoro::Task<> saveInstructions(QString text);
    // Appends the service's file to the project as it stands when the answer comes.
    QCoro::Task<> upload(QString fileName, QByteArray bytes);
    // Removes the file at once; when the service refuses, puts it back at its place unless a file
    // with that id is there again, then fails. An id the project does not hold sends nothing.
    QCoro::Task<> deleteFile(QString fileId);
    // A trimmed name that is empty or the current one sends nothing.
    QCoro::Task<> rename(QString name);
    // Deletes the project on the service, then drops it from the list.
    QCoro::Task<> deleteProject();

private:
    QCoro::Task<> loadProject();
    // Stores the project as the loaded one, puts it into the list and notifies.
    void setLoaded(Project project);
    // An answer without files while files are shown keeps the files shown.
    Project keepingFiles(Project answer) const;

    AssistantApi &m_api;
    QString m_projectId;
    QPointer<ProjectsController> m_projects;
    std::optional<Project> m_loaded;
    bool m_loading = false;
    std::exception_ptr m_error;
    QList<ConversationSummary> m_conversations;
    std::optional<QString> m_cursor;
    bool m_loadingConversations = false;
    std::exception_ptr m_conversationsError;
    bool m_savingInstructions = false;
    bool m_uploading = false;
};

} // namespace lumaroq
