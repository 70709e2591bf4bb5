#include "vexarin_ai/features/projects/projects_section.h"

#include "vexarin_ai/features/projects/create_project_flow.h"
#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr int kHeaderHeight = 32;
constexpr int kArrowSize = 16;
constexpr int kPadding = 10;

// The section's header: its title in small capitals' spacing and the arrow that tells which way a
// press folds it.
class SectionHeader : public QAbstractButton {
public:
    SectionHeader(const QString &title, QWidget *parent) : QAbstractButton(parent)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = HouseStyle::themeOf(this).text[VexarinTextTheme::LabelSmall].font;
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        setFont(f);
    }

    void setExpanded(bool on)
    {
        m_expanded = on;
        setProperty("expanded", on);
        update();
    }

    QSize sizeHint() const override
    {
        return {kPadding + fontMetrics().horizontalAdvance(text()) + 8 + kArrowSize + kPadding, kHeaderHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme theme = HouseStyle::themeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse() || hasFocus()) {
            QColor ink = theme.colors.onSurface;
            ink.setAlphaF(isDown() ? 0.12 : 0.06);
            VexarinCutBorder {.cut = 8}.fill(&p, QRectF(rect()), ink);
        }
        const QColor colour = theme.colors.onSurfaceVariant;
        const auto visual = [this](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        const QRect arrow(width() - kPadding - kArrowSize, (height() - kArrowSize) / 2, kArrowSize, kArrowSize);
        paintLineIcon(p, m_expanded ? LineIcon::ChevronUp : LineIcon::ChevronDown, visual(arrow), colour);
        const QRect title = visual(QRect(kPadding, 0, std::max(0, arrow.left() - 8 - kPadding), height()));
        p.setPen(colour);
        p.setFont(font());
        p.drawText(title, Qt::AlignVCenter | Qt::AlignLeading,
                   fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));
    }

private:
    bool m_expanded = true;
};

} // namespace

ProjectsSection::ProjectsSection(ProjectsController &projects, ProjectAction onOpen, ProjectAction onCreated,
                                 QWidget *parent, AppLocalizations l10n)
    : QWidget(parent), m_l10n(std::move(l10n)), m_projects(&projects), m_onOpen(std::move(onOpen)),
      m_onCreated(std::move(onCreated))
{
    setObjectName(QStringLiteral("projects-section"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto *header = new SectionHeader(m_l10n.strings.projects(), this);
    header->setObjectName(QStringLiteral("projects-toggle"));
    m_toggle = header;
    connect(header, &QAbstractButton::clicked, this, [this] {
        if (m_projects)
            m_projects->toggleExpanded();
    });
    column->addWidget(header);

    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("projects-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    column->addWidget(m_list);

    connect(m_projects, &ProjectsController::changed, this, &ProjectsSection::rebuild);
    rebuild();
}

void ProjectsSection::rebuild()
{
    if (!m_projects)
        return;
    const bool expanded = m_projects->expanded();
    static_cast<SectionHeader *>(m_toggle)->setExpanded(expanded);
    m_list->setVisible(expanded);
    if (!expanded)
        return;

    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Project &project : m_projects->items()) {
        const QString id = project.id;
        auto *row = new ProjectRow(project.name, LineIcon::Folder, [this, id] {
            if (m_onOpen)
                m_onOpen(id);
        }, false, std::nullopt, rows);
        row->setObjectName(QStringLiteral("project-") + id);
        layout->addWidget(row);
    }
    auto *create = new ProjectRow(m_l10n.strings.newProject(), LineIcon::Add, [this] { createProject(); }, true,
                                  std::nullopt, rows);
    create->setObjectName(QStringLiteral("projects-new"));
    layout->addWidget(create);

    const int scrolled = m_list->verticalScrollBar()->value();
    // A row may have asked for this build: the old rows go once its handler is done.
    if (QWidget *old = m_list->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_list->setWidget(rows);
    // As tall as the rows up to the limit; beyond it the rows scroll inside while the rest of the
    // sidebar stays where it is.
    m_list->setFixedHeight(std::min(maxListHeight, layout->sizeHint().height()));
    m_list->verticalScrollBar()->setValue(scrolled);
}

void ProjectsSection::createProject()
{
    [](QPointer<ProjectsSection> self) -> QCoro::Task<> {
        auto flow = createProjectFlow(self, self->m_l10n, self->m_projects);
        const std::optional<Project> created = co_await std::move(flow);
        if (created && self && self->m_onCreated)
            self->m_onCreated(created->id);
    }(this);
}

} // namespace lumaroq
