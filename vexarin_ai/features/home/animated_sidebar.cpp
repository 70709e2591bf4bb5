#include "vexarin_ai/features/home/animated_sidebar.h"

#include "vexarin_ai/features/home/sidebar_controller.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace lumaroq {

AnimatedSidebar::AnimatedSidebar(SidebarController &controller, Build build, QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_build(std::move(build)), m_animation(new QVariantAnimation(this)),
      m_value(controller.collapsed() ? 0.0 : 1.0)
{
    setObjectName(QStringLiteral("animated-sidebar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setValue(value.toReal()); });
    connect(&controller, &SidebarController::changed, this, &AnimatedSidebar::follow);
    setValue(m_value);
    onThemeChange(this, [this](const AppTheme &) { applyColours(); });
}

bool AnimatedSidebar::animating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void AnimatedSidebar::follow()
{
    if (!m_controller)
        return;
    const qreal target = m_controller->collapsed() ? 0.0 : 1.0;
    m_animation->stop();
    if (m_value == target)
        return;
    // From where it stands: a toggle in the middle of a slide turns it round without a jump, and
    // takes the whole duration scaled to the distance left.
    m_animation->setDuration(std::max(1, static_cast<int>(std::lround(durationMs * std::abs(target - m_value)))));
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
}

void AnimatedSidebar::setValue(qreal value)
{
    m_value = std::clamp(value, 0.0, 1.0);
    setFixedWidth(static_cast<int>(std::lround(m_value * fullWidth)));
    if (m_value <= 0.0) {
        if (m_row) {
            // Deferred: the collapse may have been asked for from inside the sidebar.
            m_row->hide();
            m_row->deleteLater();
            m_row = nullptr;
        }
        return;
    }
    if (!m_row) {
        m_row = new QWidget(this);
        m_row->setObjectName(QStringLiteral("sidebar"));
        m_row->setAutoFillBackground(true);
        auto *line = new QHBoxLayout(m_row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        m_sidebar = m_build ? m_build(m_row) : new QWidget(m_row);
        m_sidebar->setFixedWidth(fullWidth - 1);
        line->addWidget(m_sidebar);
        auto *rule = new QWidget(m_row);
        rule->setObjectName(QStringLiteral("sidebar-line"));
        rule->setFixedWidth(1);
        rule->setAutoFillBackground(true);
        line->addWidget(rule);
        applyColours();
        m_row->show();
    }
    place();
}

void AnimatedSidebar::place()
{
    if (!m_row)
        return;
    // Against the end edge: the right one left to right, the left one right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - fullWidth;
    m_row->setGeometry(x, 0, fullWidth, height());
}

void AnimatedSidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AnimatedSidebar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    if (event->type() == QEvent::LayoutDirectionChange)
        applyColours();
}

void AnimatedSidebar::applyColours()
{
    if (!m_row)
        return;
    const AppTheme theme = HouseStyle::themeOf(this);
    QPalette background = m_row->palette();
    background.setColor(QPalette::Window, theme.shellBackground);
    m_row->setPalette(background);
    if (auto *rule = m_row->findChild<QWidget *>(QStringLiteral("sidebar-line"))) {
        QPalette p = rule->palette();
        p.setColor(QPalette::Window, theme.colors.outlineVariant);
        rule->setPalette(p);
    }
}

} // namespace lumaroq
