#include "vexarin_ai/features/projects/projects_screen.h"

#include "vexarin_ai/features/projects/create_project_flow.h"
#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/ui/back_button.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/fold/vexarin_readable_width.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

} // namespace

ProjectsScreen::ProjectsScreen(ProjectsController &projects, Open onOpen, QWidget *parent, AppLocalizations l10n)
    : QWidget(parent), m_l10n(std::move(l10n)), m_projects(&projects), m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("projects-page"));
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    QToolButton *back = backButton(this, QStringLiteral("projects-back"), strings.close(), bar);
    auto *title = new QLabel(strings.projects(), bar);
    title->setFont(theme.topBarTitleFont);
    auto *reload = new QToolButton(bar);
    reload->setObjectName(QStringLiteral("projects-refresh"));
    reload->setText(QStringLiteral("⟳"));
    reload->setAutoRaise(true);
    reload->setToolTip(strings.retry());
    barRow->addWidget(back);
    barRow->addWidget(title, 1);
    barRow->addWidget(reload);
    page->addWidget(bar);
    auto refresh = [this] {
        if (m_projects)
            detach(m_projects->refresh());
    };
    connect(reload, &QToolButton::clicked, this, refresh);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, refresh);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->addWidget(m_scroll, 1);

    connect(m_projects, &ProjectsController::changed, this, &ProjectsScreen::rebuild);
    rebuild();
}

void ProjectsScreen::rebuild()
{
    if (!m_projects)
        return;
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    const QList<Project> items = m_projects->items();
    const int scrolled = m_scroll->verticalScrollBar()->value();

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("projects-list"));
    m_columnLayout = new QVBoxLayout(column);
    m_columnLayout->setSpacing(4);

    auto *create = new QPushButton(lineIcon(LineIcon::Add, theme.colors.onPrimary), strings.newProject(), column);
    create->setObjectName(QStringLiteral("projects-new"));
    connect(create, &QPushButton::clicked, this, &ProjectsScreen::createProject);
    m_columnLayout->addWidget(create, 0, Qt::AlignLeading);
    m_columnLayout->addSpacing(8);

    // One state line, only while there is nothing to list: a failed refresh over a filled list
    // stays silent.
    if (items.isEmpty()) {
        if (m_projects->loading()) {
            auto *spinner = new ProgressRing(36, column);
            spinner->setStrokeWidth(4);
            spinner->setObjectName(QStringLiteral("projects-loading"));
            m_columnLayout->addWidget(spinner, 0, Qt::AlignHCenter);
        } else if (m_projects->error()) {
            m_columnLayout->addWidget(new ErrorRetry(m_l10n, m_projects->error(), [this] {
                if (m_projects)
                    detach(m_projects->refresh());
            }, column));
        } else {
            auto *empty = new QLabel(strings.noProjects(), column);
            empty->setObjectName(QStringLiteral("projects-empty"));
            empty->setAlignment(Qt::AlignCenter);
            QPalette p = empty->palette();
            p.setColor(QPalette::WindowText, theme.colors.onSurfaceVariant);
            empty->setPalette(p);
            m_columnLayout->addWidget(empty);
        }
    }
    for (const Project &project : items) {
        const QString id = project.id;
        auto *row = new ProjectRow(project.name, LineIcon::Folder, [this, id] {
            if (m_onOpen)
                m_onOpen(this, id);
        }, false, std::nullopt, column);
        row->setObjectName(QStringLiteral("project-") + id);
        m_columnLayout->addWidget(row);
    }
    m_columnLayout->addStretch(1);

    // A row or button may have asked for this build: the old list goes once its handler is done.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(column);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    placeColumn();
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

void ProjectsScreen::placeColumn()
{
    if (!m_columnLayout)
        return;
    const QMarginsF insets = VexarinReadableWidth::insetsFor(m_scroll->viewport()->width());
    m_columnLayout->setContentsMargins(qRound(insets.left()) + 16, 16, qRound(insets.right()) + 16, 16);
}

void ProjectsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

void ProjectsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange && m_columnLayout)
        rebuild();
}

} // namespace lumaroq
