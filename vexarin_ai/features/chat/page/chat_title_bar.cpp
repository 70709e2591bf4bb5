#include "vexarin_ai/features/chat/page/chat_title_bar.h"

#include "vexarin_ai/features/projects/project_label.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace lumaroq {

ChatTitleBar::ChatTitleBar(QWidget *tools, QWidget *parent, ProjectsController *projects)
    : QWidget(parent), m_tools(tools), m_label(vexarinPlainLabel(QString(), this)), m_project(new ProjectLabel(projects, std::nullopt, this))
{
    setFixedHeight(48);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    if (tools)
        row->addWidget(tools);
    m_label->setObjectName(QStringLiteral("chat-title"));
    m_label->setFont(HouseStyle::themeOf(this).text[VexarinTextTheme::TitleSmall].font);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_label, 1);
    row->addWidget(m_project, 0, Qt::AlignVCenter);
}

void ChatTitleBar::setProjectId(std::optional<QString> projectId)
{
    m_projectId = projectId;
    m_project->setProjectId(std::move(projectId));
}

void ChatTitleBar::setTitle(const QString &title)
{
    if (title == m_title && !m_label->text().isEmpty())
        return;
    m_title = title;
    vexarinSetPlainToolTip(m_label, title);
    elide();
}

void ChatTitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void ChatTitleBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange)
        elide();
}

void ChatTitleBar::elide()
{
    // The full title stays in title(); only what is drawn is cut.
    const int width = std::max(0, m_label->width());
    const QString placed = ownLine(m_title, layoutDirection());
    m_label->setText(width > 0 ? m_label->fontMetrics().elidedText(placed, Qt::ElideRight, width) : placed);
}

} // namespace lumaroq
