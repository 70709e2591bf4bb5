#include "vexarin_ai/app/signed_in_scope.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/features/settings/memory_controller.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/run_all_within.h"

namespace lumaroq {

SignedInScope::SignedInScope(AppServices &services, Options options, QObject *parent)
    : QObject(parent), m_services(services), m_generation(services.session().generation())
{
    const auto credential = services.session().credential();
    const std::optional<QString> account = credential ? credential->accountId : std::nullopt;
    std::unique_ptr<DeviceService> device =
        options.deviceService ? options.deviceService(account, services)
                              : DeviceService::forApp(account, services.api(), services.transport(), *services.store());
    m_device = device.release();
    if (m_device)
        detach(m_device->restore());
}

SignedInScope::~SignedInScope()
{
    // Disposed first so that an answer still on its way notifies nobody; deleted once their
    // running work has let go of them.
    if (m_me) {
        m_me->dispose();
        m_me->deleteLater();
    }
    if (m_models) {
        m_models->dispose();
        m_models->deleteLater();
    }
    if (m_device) {
        m_device->dispose();
        m_device->deleteLater();
    }
    if (m_connections) {
        m_connections->dispose();
        m_connections->deleteLater();
    }
    if (m_projects) {
        m_projects->dispose();
        m_projects->deleteLater();
    }
    if (m_exitHandler)
        m_services.lifecycle().removeExitRequestHandler(m_exitHandler);
    for (const QPointer<MemoryController> &memory : m_memories) {
        if (!memory)
            continue;
        // Sends what is still pending, though by now perhaps without a credential.
        (void)memory->commitPendingDeletes(std::chrono::milliseconds(0));
        memory->dispose();
        memory->deleteLater();
    }
    if (m_conversations) {
        // Sends what is still pending, though by now perhaps without a credential.
        m_conversations->dispose();
        m_conversations->deleteLater();
    }
}

ConversationListController &SignedInScope::conversations()
{
    if (!m_conversations) {
        m_conversations = new ConversationListController(m_services.api(), m_services.store());
        detach(m_conversations->refresh());
        watchExit();
    }
    return *m_conversations;
}

MemoryController *SignedInScope::newMemoryController()
{
    auto *memory = new MemoryController(m_services.api(), this);
    std::erase_if(m_memories, [](const QPointer<MemoryController> &m) { return m.isNull(); });
    m_memories.emplace_back(memory);
    connect(memory, &MemoryController::released, memory, &QObject::deleteLater);
    watchExit();
    return memory;
}

void SignedInScope::watchExit()
{
    if (m_exitHandler)
        return;
    QPointer<SignedInScope> self(this);
    m_exitHandler = m_services.lifecycle().addExitRequestHandler([self]() -> QCoro::Task<bool> {
        if (self) {
            auto committing = self->commitPendingDeletes(pendingDeleteLimit);
            co_await std::move(committing);
        }
        co_return true;
    });
}

QCoro::Task<> SignedInScope::commitPendingDeletes(std::chrono::milliseconds limit)
{
    std::vector<QCoro::Task<>> commits;
    if (m_conversations && !m_conversations->pendingDeletes().isEmpty())
        commits.push_back(m_conversations->commitPendingDeletes(limit));
    for (const QPointer<MemoryController> &memory : m_memories) {
        if (memory && !memory->pending().isEmpty())
            commits.push_back(memory->commitPendingDeletes(limit));
    }
    if (commits.empty())
        co_return;
    QPointer<SignedInScope> self(this);
    if (m_finishing++ == 0)
        emit finishingChanged(true);
    auto all = runAllWithin(std::move(commits), limit);
    co_await std::move(all);
    if (self && --m_finishing == 0)
        emit finishingChanged(false);
}

QCoro::Task<> SignedInScope::signOut()
{
    QPointer<SignedInScope> self(this);
    auto committing = commitPendingDeletes(pendingDeleteLimit);
    co_await std::move(committing);
    if (!self)
        co_return;
    auto signingOut = m_services.auth().signOut();
    co_await signingOut;
}

ConnectionDirectory &SignedInScope::connectionDirectory()
{
    if (!m_connections)
        m_connections = new ConnectionDirectory(m_services.api());
    return *m_connections;
}

ProjectsController &SignedInScope::projects()
{
    if (!m_projects) {
        m_projects = new ProjectsController(m_services.api());
        detach(m_projects->refresh());
    }
    return *m_projects;
}

MeController &SignedInScope::me()
{
    if (!m_me) {
        m_me = new MeController(m_services.api());
        detach(m_me->refresh());
    }
    return *m_me;
}

} // namespace lumaroq

namespace lumaroq {

ModelsController &SignedInScope::models()
{
    if (!m_models)
        m_models = new ModelsController(m_services.api());
    return *m_models;
}

} // namespace lumaroq
