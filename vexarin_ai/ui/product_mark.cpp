#include "vexarin_ai/ui/product_mark.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lumaroq {
namespace {

// The logo artwork in its design box (651 x 654, y down).
constexpr QPointF bodyOutline[] = {
    {110, 0}, {651, 0}, {651, 410}, {541, 520}, {252, 520}, {118, 654}, {132, 520}, {0, 520}, {0, 110},
};
constexpr QPointF bodyHole[] = {
    {160, 70}, {581, 70}, {581, 380}, {511, 450}, {70, 450}, {70, 160},
};
// A right-pointing chevron with a bar through its middle that runs on past the tip.
constexpr QPointF accent[] = {
    {200, 130}, {280, 130}, {385, 235}, {480, 235}, {480, 285}, {385, 285},
    {280, 390}, {200, 390}, {305, 285}, {150, 285}, {150, 235}, {305, 235},
};

template <size_t N>
QPolygonF polygon(const QPointF (&points)[N], qreal s, qreal dx)
{
    QPolygonF out;
    for (const QPointF &p : points)
        out << QPointF(dx + p.x() * s, p.y() * s);
    return out;
}

} // namespace

ProductMark::ProductMark(qreal size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color))
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    m_painted = bodyColor();
}

void ProductMark::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    if (bodyColor() != m_painted)
        update();
}

QColor ProductMark::bodyColor() const
{
    if (m_color && m_color->isValid())
        return *m_color;
    const QColor ambient = palette().color(QPalette::WindowText);
    return ambient.isValid() ? ambient : QColor::fromRgba(fallbackColour);
}

QSize ProductMark::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void ProductMark::paint(QPainter *painter, const QRectF &box, const QColor &body)
{
    const qreal s = std::min(box.width(), box.height()) / designHeight;
    const qreal dx = box.left() + (box.width() - designWidth * s) / 2.0;
    QPainterPath shell;
    shell.setFillRule(Qt::OddEvenFill);
    shell.addPolygon(polygon(bodyOutline, s, dx).translated(0, box.top()));
    shell.closeSubpath();
    shell.addPolygon(polygon(bodyHole, s, dx).translated(0, box.top()));
    shell.closeSubpath();
    QPainterPath arrow;
    arrow.setFillRule(Qt::WindingFill);
    arrow.addPolygon(polygon(accent, s, dx).translated(0, box.top()));
    arrow.closeSubpath();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shell, body);
    painter->fillPath(arrow, QColor::fromRgba(accentColour));
    painter->restore();
}

void ProductMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painted = bodyColor();
    paint(&painter, QRectF(rect()), m_painted);
}

void ProductMark::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a change of the body's colour needs a new picture.
    if (event->type() == QEvent::PaletteChange && bodyColor() != m_painted)
        update();
}

} // namespace lumaroq
