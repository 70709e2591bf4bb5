#pragma once

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/page_frame.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace lumaroq {

class ProjectsController;

// The projects page of the narrow layout: an app bar titled "Projects", the "New project" button,
// one state line (progress, the failure with a retry, or "No projects yet.", each only while the
// list is empty) and one row per project. A created project opens at once. It rebuilds whenever the
// list notifies and keeps no state of its own.
//
// The desktop form of pulling the list down to reload is the app bar's reload button (and F5).
//
// Key texts: "projects-page", "projects-back", "projects-refresh", "projects-new",
// "projects-loading", "projects-empty", and "project-" followed by a project's id.
class ProjectsScreen : public PageFrame {
    Q_OBJECT
public:
    using Open = std::function<void(QWidget *context, const QString &projectId)>;

    ProjectsScreen(ProjectsController &projects, Open onOpen, QWidget *parent = nullptr,
                   AppLocalizations l10n = AppLocalizations::forLocale(QLocale()));

protected:
    void restyle() override;

private:
    void rebuild();
    void createProject();

    AppLocalizations m_l10n;
    QPointer<ProjectsController> m_projects;
    Open m_onOpen;
};

} // namespace lumaroq
