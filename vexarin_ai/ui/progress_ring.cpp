#include "vexarin_ai/ui/progress_ring.h"

#include "vexarin_ai/ui/theme/house_style.h"

#include <QPainter>
#include <QVariantAnimation>

namespace lumaroq {

ProgressRing::ProgressRing(int size, QWidget *parent) : QWidget(parent), m_turn(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toReal();
        update();
    });
}

void ProgressRing::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void ProgressRing::setStrokeWidth(qreal width)
{
    m_stroke = width;
    update();
}

void ProgressRing::showEvent(QShowEvent *)
{
    m_turn->start();
}

void ProgressRing::hideEvent(QHideEvent *)
{
    m_turn->stop();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_colour.isValid() ? m_colour : HouseStyle::themeOf(this).colors.primary, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal inset = m_stroke / 2 + 1;
    p.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), int(-m_angle * 16), 270 * 16);
}

} // namespace lumaroq
