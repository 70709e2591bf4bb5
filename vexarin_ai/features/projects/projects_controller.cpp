#include "vexarin_ai/features/projects/projects_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/ui/track_load.h"

#include <QPointer>

namespace lumaroq {

ProjectsController::ProjectsController(AssistantApi &api, QObject *parent) : ChangeNotifier(parent), m_api(api) {}

QCoro::Task<> ProjectsController::refresh()
{
    return trackLoad(
        this, m_loading, m_error, [this] { notify(); }, [this] { return m_api.projects(); },
        [this](QList<Project> items) { m_items = std::move(items); });
}

QCoro::Task<Project> ProjectsController::create(QString name)
{
    QPointer<ProjectsController> self(this);
    Project project = co_await m_api.createProject(name.trimmed());
    if (self)
        put(project);
    co_return project;
}

void ProjectsController::put(const Project &project)
{
    QList<Project> items = m_items;
    auto it = std::find_if(items.begin(), items.end(), [&](const Project &p) { return p.id == project.id; });
    if (it == items.end())
        items.prepend(project);
    else
        *it = project;
    m_items = std::move(items);
    notify();
}

void ProjectsController::removed(const QString &id)
{
    QList<Project> items;
    for (const Project &p : std::as_const(m_items)) {
        if (p.id != id)
            items.append(p);
    }
    m_items = std::move(items);
    notify();
}

std::optional<Project> ProjectsController::byId(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const Project &p : m_items) {
        if (p.id == *id)
            return p;
    }
    return std::nullopt;
}

std::optional<QString> ProjectsController::nameOf(const QString &id) const
{
    if (const auto project = byId(id))
        return project->name;
    return std::nullopt;
}

void ProjectsController::toggleExpanded()
{
    m_expanded = !m_expanded;
    notify();
}

} // namespace lumaroq
