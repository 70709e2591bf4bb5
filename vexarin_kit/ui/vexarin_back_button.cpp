#include "vexarin_kit/ui/vexarin_back_button.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon vexarinBackArrow(const QColor &color, bool rightToLeft, int size)
{
    // Drawn at twice the density so it stays sharp on high-density screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 24.0;
    QPen pen(color, 2 * unit);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    if (rightToLeft) {
        painter.translate(size, 0);
        painter.scale(-1, 1);
    }
    painter.scale(unit, unit);
    QPainterPath arrow;
    arrow.moveTo(19, 12);
    arrow.lineTo(5, 12);
    arrow.moveTo(11, 6);
    arrow.lineTo(5, 12);
    arrow.lineTo(11, 18);
    painter.drawPath(arrow);
    painter.end();
    return QIcon(pixmap);
}

VexarinBackButton::VexarinBackButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFixedSize(side, side);
    setIconSize(QSize(arrowSize, arrowSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAccessibleName(QStringLiteral("Back"));
    updateArrow();
}

void VexarinBackButton::setArrowColor(std::optional<QColor> color)
{
    m_color = color;
    updateArrow();
}

void VexarinBackButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        updateArrow();
}

void VexarinBackButton::updateArrow()
{
    setIcon(vexarinBackArrow(m_color.value_or(palette().color(QPalette::ButtonText)),
                             layoutDirection() == Qt::RightToLeft));
}
