#include "vexarin_ai/features/projects/project_label.h"

#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace lumaroq {

namespace {

constexpr int kIconSize = 13;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr int kGap = 5;
constexpr qreal kCut = 8;

QFont labelFont(const QWidget *w)
{
    return HouseStyle::themeOf(w).text[VexarinTextTheme::LabelSmall].font;
}

} // namespace

ProjectLabel::ProjectLabel(ProjectsController *projects, std::optional<QString> projectId, QWidget *parent)
    : QWidget(parent), m_projects(projects), m_projectId(std::move(projectId))
{
    setObjectName(QStringLiteral("chat-project"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMaximumWidth(maxWidth);
    // Hidden widgets take no room in a layout, which is what an absent label must do.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(false);
    setSizePolicy(policy);
    setFont(labelFont(this));
    if (m_projects)
        connect(m_projects, &ProjectsController::changed, this, &ProjectLabel::follow);
    // Explicitly hidden, so that showing the parent does not show an empty chip.
    setVisible(false);
    follow();
}

void ProjectLabel::setProjectId(std::optional<QString> projectId)
{
    if (projectId == m_projectId)
        return;
    m_projectId = std::move(projectId);
    follow();
}

void ProjectLabel::follow()
{
    std::optional<QString> name;
    if (m_projects && m_projectId)
        name = m_projects->nameOf(*m_projectId);
    const QString shown = name.value_or(QString());
    // Only a change of the name rebuilds: the list notifies for every project.
    if (shown == m_name && isHidden() == shown.isEmpty())
        return;
    m_name = shown;
    vexarinSetPlainToolTip(this, m_name);
    updateGeometry();
    setVisible(!m_name.isEmpty());
    update();
}

QSize ProjectLabel::sizeHint() const
{
    // The text's real width, rounded up: a width rounded down would cut a name that fits.
    const QFontMetricsF metrics(font());
    const int text = int(std::ceil(metrics.horizontalAdvance(m_name))) + 1;
    const int width = kPaddingX + kIconSize + kGap + text + kPaddingX;
    return {std::min(maxWidth, width), std::max(kIconSize, int(std::ceil(metrics.height()))) + 2 * kPaddingY};
}

QSize ProjectLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {kPaddingX + kIconSize + kGap + metrics.horizontalAdvance(QStringLiteral("…")) + kPaddingX,
            sizeHint().height()};
}

void ProjectLabel::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.colors.primary;
    fill.setAlphaF(0.10);
    const VexarinCutBorder shape {.cut = kCut};
    shape.fill(&p, QRectF(rect()), fill);

    const auto visual = [this](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
    const QRect icon(kPaddingX, (height() - kIconSize) / 2, kIconSize, kIconSize);
    paintLineIcon(p, LineIcon::Folder, visual(icon), theme.colors.primary);
    const int left = icon.right() + 1 + kGap;
    const QRect text = visual(QRect(left, 0, std::max(0, width() - left - kPaddingX), height()));
    p.setPen(theme.colors.primary);
    p.setFont(font());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetricsF(font()).elidedText(ownDirection(m_name, layoutDirection()), Qt::ElideRight, text.width()));
}

void ProjectLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        setFont(labelFont(this));
        updateGeometry();
    }
}

} // namespace lumaroq
