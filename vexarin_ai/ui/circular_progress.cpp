#include "vexarin_ai/ui/circular_progress.h"

#include "vexarin_ai/ui/house_style.h"

#include <QPainter>

namespace lumaroq {

CircularProgress::CircularProgress(int diameter, qreal stroke, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke)
{
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void CircularProgress::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_colour.value_or(HouseStyle::themeOf(this).colors.primary);
    QPen pen(colour, m_stroke, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    const qreal inset = m_stroke / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles counter-clockwise in sixteenths of a degree; the arc runs clockwise.
    painter.drawArc(r, -m_angle * 16, 270 * 16);
}

void CircularProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace lumaroq
