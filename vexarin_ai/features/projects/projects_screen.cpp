#include "vexarin_ai/features/projects/projects_screen.h"

#include "vexarin_ai/features/projects/create_project_flow.h"
#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/progress_ring.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

ProjectsScreen::ProjectsScreen(ProjectsController &projects, Open onOpen, QWidget *parent, AppLocalizations l10n)
    : PageFrame(QStringLiteral("projects"), l10n.strings.back(), parent), m_l10n(std::move(l10n)),
      m_projects(&projects), m_onOpen(std::move(onOpen))
{
    title()->setText(m_l10n.strings.projects());
    addReload(m_l10n.strings.retry(), [this] {
        if (m_projects)
            detach(m_projects->refresh());
    });
    connect(m_projects, &ProjectsController::changed, this, &ProjectsScreen::rebuild);
    rebuild();
}

void ProjectsScreen::rebuild()
{
    if (!m_projects)
        return;
    const AppStrings &strings = m_l10n.strings;
    const QList<Project> items = m_projects->items();

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("projects-list"));
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, padding, 0, padding);
    list->setSpacing(4);

    auto *create = new QPushButton(strings.newProject(), column);
    setThemeIcon(create, LineIcon::Add, &TonalScheme::onPrimary);
    create->setObjectName(QStringLiteral("projects-new"));
    connect(create, &QPushButton::clicked, this, &ProjectsScreen::createProject);
    list->addWidget(create, 0, Qt::AlignLeading);
    list->addSpacing(8);

    // One state line, only while there is nothing to list: a failed refresh over a filled list
    // stays silent.
    if (items.isEmpty()) {
        if (m_projects->loading()) {
            auto *spinner = new ProgressRing(36, column);
            spinner->setStrokeWidth(4);
            spinner->setObjectName(QStringLiteral("projects-loading"));
            list->addWidget(spinner, 0, Qt::AlignHCenter);
        } else if (m_projects->error()) {
            list->addWidget(new ErrorRetry(m_l10n, m_projects->error(), [this] {
                if (m_projects)
                    detach(m_projects->refresh());
            }, column));
        } else {
            auto *empty = new QLabel(strings.noProjects(), column);
            empty->setObjectName(QStringLiteral("projects-empty"));
            empty->setAlignment(Qt::AlignCenter);
            setTextColour(empty, &TonalScheme::onSurfaceVariant);
            list->addWidget(empty);
        }
    }
    for (const Project &project : items) {
        const QString id = project.id;
        auto *row = new ProjectRow(project.name, LineIcon::Folder, [this, id] {
            if (m_onOpen)
                m_onOpen(this, id);
        }, false, std::nullopt, column);
        row->setObjectName(QStringLiteral("project-") + id);
        list->addWidget(row);
    }
    list->addStretch(1);

    setColumn(column);
}

void ProjectsScreen::createProject()
{
    [](QPointer<ProjectsScreen> self) -> QCoro::Task<> {
        auto flow = createProjectFlow(self, self->m_l10n, self->m_projects);
        const std::optional<Project> created = co_await std::move(flow);
        // A created project opens at once, while the page is still shown.
        if (created && self && self->isVisible() && self->m_onOpen)
            self->m_onOpen(self, created->id);
    }(this);
}

void ProjectsScreen::restyle()
{
    if (column())
        rebuild();
}

} // namespace lumaroq
