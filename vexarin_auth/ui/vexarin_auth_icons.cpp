#include "vexarin_auth/ui/vexarin_auth_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace vexarin_auth_icons {
namespace {

QPen strokeFor(const QRectF &box, const QColor &color)
{
    QPen pen(color, std::max(1.5, box.width() / 12.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The ring of the circled icons, a little inside the box so that the stroke is not clipped.
QRectF ringOf(const QRectF &box)
{
    const qreal m = box.width() / 10.0;
    return box.adjusted(m, m, -m, -m);
}

} // namespace

void paintEye(QPainter *painter, const QRectF &box, const QColor &color, bool crossed)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(strokeFor(box, color));
    painter->setBrush(Qt::NoBrush);
    const qreal w = box.width();
    const QPointF c = box.center();
    QPainterPath lids;
    lids.moveTo(box.left() + w * 0.06, c.y());
    lids.quadTo(c.x(), c.y() - w * 0.62, box.right() - w * 0.06, c.y());
    lids.quadTo(c.x(), c.y() + w * 0.62, box.left() + w * 0.06, c.y());
    painter->drawPath(lids);
    painter->drawEllipse(c, w * 0.15, w * 0.15);
    if (crossed)
        painter->drawLine(QPointF(box.left() + w * 0.14, box.top() + w * 0.14),
                          QPointF(box.right() - w * 0.14, box.bottom() - w * 0.14));
    painter->restore();
}

namespace {

// A ring with a glyph inside, drawn by glyph from the ring's centre and height.
void paintCircled(QPainter *painter, const QRectF &box, const QColor &color,
                  const std::function<void(QPainter *, QPointF, qreal)> &glyph)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(strokeFor(box, color));
    painter->setBrush(Qt::NoBrush);
    const QRectF ring = ringOf(box);
    painter->drawEllipse(ring);
    glyph(painter, ring.center(), ring.height());
    painter->restore();
}

} // namespace

void paintError(QPainter *painter, const QRectF &box, const QColor &color)
{
    paintCircled(painter, box, color, [](QPainter *p, QPointF c, qreal h) {
        p->drawLine(QPointF(c.x(), c.y() - h * 0.25), QPointF(c.x(), c.y() + h * 0.05));
        p->drawPoint(QPointF(c.x(), c.y() + h * 0.24));
    });
}

void paintCheckCircle(QPainter *painter, const QRectF &box, const QColor &color)
{
    paintCircled(painter, box, color, [](QPainter *p, QPointF c, qreal h) {
        QPainterPath check;
        check.moveTo(c.x() - h * 0.22, c.y() + h * 0.01);
        check.lineTo(c.x() - h * 0.06, c.y() + h * 0.17);
        check.lineTo(c.x() + h * 0.24, c.y() - h * 0.15);
        p->drawPath(check);
    });
}

QIcon eyeIcon(const QColor &color, bool crossed, int side)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintEye(&painter, QRectF(0, 0, side, side), color, crossed);
    painter.end();
    return QIcon(pixmap);
}

} // namespace vexarin_auth_icons
