#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumaroq {

class AppServices;
class ConnectionDirectory;
class ConversationListController;
class DeviceService;
class MemoryController;
class MeController;
class ModelsController;
class ProjectsController;

struct SignedInScopeOptions {
    // Makes the bridge's device service for the account. None: DeviceService::forApp.
    std::function<std::unique_ptr<DeviceService>(std::optional<QString> accountId, AppServices &services)> deviceService;
};

// The objects that belong to one signed-in account and one session generation. The device service
// is made (and its restore started) at once; the account summary when it is first asked for, with
// its refresh started then; the model catalogue when it is first asked for; the projects list when
// it is first asked for, with its refresh started then. Destroying the scope
// disposes every object, so nothing it made notifies a view of the next account.
class SignedInScope : public QObject {
    Q_OBJECT
public:
    using Options = SignedInScopeOptions;

    SignedInScope(AppServices &services, Options options = {}, QObject *parent = nullptr);
    ~SignedInScope() override;

    AppServices &services() const { return m_services; }
    int generation() const { return m_generation; }

    MeController &me();
    bool hasMe() const { return m_me != nullptr; }
    DeviceService *deviceService() const { return m_device; }
    // The account's model catalogue, made when first asked for; it loads on its first ensureLoaded().
    ModelsController &models();
    bool hasModels() const { return m_models != nullptr; }
    // The account's connection names, made when first asked for; it loads on its first use.
    ConnectionDirectory &connectionDirectory();
    // The account's projects, made when first asked for, with its refresh started then.
    ProjectsController &projects();
    bool hasProjects() const { return m_projects != nullptr; }
    // The account's conversation library, made when first asked for, with its refresh started then.
    // Its pending deletes are sent before the program ends.
    ConversationListController &conversations();
    bool hasConversations() const { return m_conversations != nullptr; }

    // The saved notes of one showing of the assistant settings; the caller starts its load. The
    // caller disposes it when the showing ends and never deletes it: the scope keeps it until its
    // pending deletions are settled (their snack bars commit through it after the showing), sends
    // them before a sign-out and the program's end as it does the library's, and deletes it then.
    MemoryController *newMemoryController();

    // How long a sign-out or the program's end waits for the pending deletes.
    static constexpr std::chrono::milliseconds pendingDeleteLimit {3000};
    // The sign-out the user asks for: the pending deletes of the library and of the saved notes are
    // sent first, while the credential still holds, waiting at most pendingDeleteLimit; then the
    // session signs out.
    QCoro::Task<> signOut();
    // True while a sign-out or the program's end waits for pending deletes, so that
    // the window can say it is finishing.
    bool finishing() const { return m_finishing > 0; }

signals:
    void finishingChanged(bool finishing);

private:
    // Sends every pending delete now and waits for them, at most the limit, finishing meanwhile
    // when there are any.
    QCoro::Task<> commitPendingDeletes(std::chrono::milliseconds limit);
    // The one exit handler that sends them before the program ends, added when first needed.
    void watchExit();

    AppServices &m_services;
    int m_generation;
    MeController *m_me = nullptr;
    ModelsController *m_models = nullptr;
    DeviceService *m_device = nullptr;
    ConnectionDirectory *m_connections = nullptr;
    ProjectsController *m_projects = nullptr;
    ConversationListController *m_conversations = nullptr;
    std::vector<QPointer<MemoryController>> m_memories;
    quint64 m_exitHandler = 0;
    int m_finishing = 0;
};

} // namespace lumaroq
