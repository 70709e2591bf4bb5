#include "vexarin_kit/prelogin/vexarin_mark.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal r = 100.0 / 6.0; // the round end of each bar: half its height

// A bar with a round end, made of straight edges and one half-circle arc.
QPainterPath bar(qreal left, qreal top, qreal right, bool roundLeft)
{
    QPainterPath p;
    const qreal bottom = top + 2 * r;
    if (roundLeft) {
        p.moveTo(right, top);
        p.lineTo(left + r, top);
        p.arcTo(QRectF(left, top, 2 * r, 2 * r), 90, 180);
        p.lineTo(right, bottom);
    } else {
        p.moveTo(left, bottom);
        p.lineTo(right - r, bottom);
        p.arcTo(QRectF(right - 2 * r, top, 2 * r, 2 * r), 270, 180);
        p.lineTo(left, top);
    }
    p.closeSubpath();
    return p;
}

// Each piece is shrunk to 92 % about its anchor on the box's edge, which opens the gaps between
// neighbours.
QPainterPath shrunk(const QPainterPath &piece, QPointF anchor)
{
    QTransform t;
    t.translate(anchor.x(), anchor.y());
    t.scale(0.92, 0.92);
    t.translate(-anchor.x(), -anchor.y());
    return t.map(piece);
}

} // namespace

VexarinMark::VexarinMark(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    m_painted = emblemColor();
}

QColor VexarinMark::emblemColor() const
{
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    return dark ? QColor(Qt::white) : QColor::fromRgba(lightColour);
}

QColor VexarinMark::accentColor()
{
    QColor c(0xFF0072CE);
    c.setAlphaF(0.8f);
    return c;
}

void VexarinMark::paint(QPainter *painter, const QRectF &box, const QColor &emblem)
{
    const qreal w = designWidth, h = designHeight;
    const QPainterPath pieces[] = {
        shrunk(bar(w / 2, h / 3, w, true), {101.63, 66.67}),           // 1: right middle
        shrunk(bar(w / 3, 0, w, true), {101.67, 0}),                    // 2: upper right
        shrunk(bar(0, h / 3, w / 2, false), {0, 33.33}),                // 3: left middle
        shrunk(bar(0, 2 * h / 3, w * 2 / 3, false), {0, 100}),         // 4: along the bottom
    };
    const qreal s = box.width() / designWidth;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(box.topLeft());
    painter->scale(s, s);
    const QColor accent = accentColor();
    painter->fillPath(pieces[0], accent);
    painter->fillPath(pieces[1], emblem);
    painter->fillPath(pieces[2], accent);
    painter->fillPath(pieces[3], emblem);
    painter->restore();
}

void VexarinMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painted = emblemColor();
    paint(&painter, QRectF(rect()), m_painted);
}

void VexarinMark::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && emblemColor() != m_painted)
        update();
}
