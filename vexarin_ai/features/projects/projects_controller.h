#pragma once

#include "vexarin_ai/api/records/project.h"

#include <QList>
#include "vexarin_ai/ui/change_notifier.h"
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumaroq {

class AssistantApi;

// The signed-in account's projects, shared by the sidebar, the projects page, the move-to-project
// dialog and the chat's project label, plus whether the sidebar's projects section is expanded.
// One per sign-in; open project pages write every project they obtain back into it.
//
// The list is never changed in place: every change installs a new one and notifies. Refreshes are
// not guarded: each one that succeeds replaces the list when it answers. After dispose() nothing
// notifies, though late answers still update the fields.
class ProjectsController : public ChangeNotifier {
    Q_OBJECT
public:
    explicit ProjectsController(AssistantApi &api, QObject *parent = nullptr);

    // In the service's order.
    QList<Project> items() const { return m_items; }
    bool loading() const { return m_loading; }
    // The failure of the last refresh; cleared when a refresh starts.
    const std::exception_ptr &error() const { return m_error; }
    bool expanded() const { return m_expanded; }

    // Never fails: a failure keeps the old items and lands in error().
    QCoro::Task<> refresh();
    // Creates the project under the trimmed name and puts it at the head of the list. A failure
    // reaches the caller and changes nothing.
    QCoro::Task<Project> create(QString name);
    // Replaces the project with the same id where it stands, or places a new one at the head.
    void put(const Project &project);
    // Drops every project with the id; notifies even when there was none.
    void removed(const QString &id);
    std::optional<Project> byId(const std::optional<QString> &id) const;
    std::optional<QString> nameOf(const QString &id) const;
    void toggleExpanded();

private:
    AssistantApi &m_api;
    QList<Project> m_items;
    bool m_loading = false;
    std::exception_ptr m_error;
    bool m_expanded = true;
};

} // namespace lumaroq
