#pragma once

#include "vexarin_ai/l10n/app_localizations.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace lumaroq {

class ProjectsController;

// The sidebar's collapsible projects block: a header the width of the sidebar ("Projects" and an
// arrow) that expands and collapses it, and while expanded a list, scrolling inside at most 220
// pixels, of one row per project and a muted "New project" row. It shows no loading or failure of
// its own. The expanded state lives in the controller, so it lasts until sign-out.
//
// Key texts: "projects-section", "projects-toggle", "projects-list", "projects-new", and "project-"
// followed by a project's id.
class ProjectsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxListHeight = 220;
    using ProjectAction = std::function<void(const QString &projectId)>;

    ProjectsSection(ProjectsController &projects, ProjectAction onOpen, ProjectAction onCreated,
                    QWidget *parent = nullptr, AppLocalizations l10n = AppLocalizations::forLocale(QLocale()));

    QAbstractButton *toggle() const { return m_toggle; }
    QScrollArea *list() const { return m_list; }

private:
    void rebuild();
    void createProject();

    AppLocalizations m_l10n;
    QPointer<ProjectsController> m_projects;
    ProjectAction m_onOpen;
    ProjectAction m_onCreated;
    QAbstractButton *m_toggle;
    QScrollArea *m_list;
};

} // namespace lumaroq
