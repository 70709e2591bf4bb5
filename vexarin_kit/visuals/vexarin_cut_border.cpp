#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QHashFunctions>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

QRectF shrunk(const QRectF &r, qreal by)
{
    return r.adjusted(by, by, -by, -by);
}

} // namespace

QPainterPath VexarinCutBorder::cutPath(const QRectF &r, qreal cut)
{
    const QRectF n = r.normalized();
    const qreal c = std::clamp<qreal>(cut, 0.0, std::min(n.width(), n.height()) / 2.0);
    const qreal l = n.left(), t = n.top(), rt = n.right(), b = n.bottom();
    QPainterPath path;
    path.moveTo(l + c, t);
    path.lineTo(rt, t);
    path.lineTo(rt, b - c);
    path.lineTo(rt - c, b);
    path.lineTo(l, b);
    path.lineTo(l, t + c);
    path.closeSubpath();
    return path;
}

QPainterPath VexarinCutBorder::innerPath(const QRectF &r) const
{
    return cutPath(shrunk(r, side.inset()), cut);
}

QMarginsF VexarinCutBorder::dimensions() const
{
    const qreal inset = side.inset();
    return {inset, inset, inset, inset};
}

void VexarinCutBorder::paint(QPainter *painter, const QRectF &r) const
{
    if (side.none || !painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(side.color, side.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // An inside stroke runs half its width inside the edge, so it covers exactly the band between
    // the outer and the inner path.
    painter->drawPath(cutPath(shrunk(r, side.width / 2.0 * -side.alignment), cut));
    painter->restore();
}

void VexarinCutBorder::fill(QPainter *painter, const QRectF &r, const QBrush &brush) const
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path(r), brush);
    painter->restore();
    paint(painter, r);
}

VexarinCutBorder VexarinCutBorder::scale(qreal t) const
{
    return {.cut = cut * t, .side = side.scale(t)};
}

std::optional<VexarinCutBorder> VexarinCutBorder::lerpFrom(const VexarinCutBorder *a, qreal t) const
{
    if (!a)
        return scale(t);
    return VexarinCutBorder{.cut = a->cut + (cut - a->cut) * t, .side = VexarinBorderSide::lerp(a->side, side, t)};
}

std::optional<VexarinCutBorder> VexarinCutBorder::lerpTo(const VexarinCutBorder *b, qreal t) const
{
    if (!b)
        return scale(1.0 - t);
    return VexarinCutBorder{.cut = cut + (b->cut - cut) * t, .side = VexarinBorderSide::lerp(side, b->side, t)};
}

QString VexarinCutBorder::toString() const
{
    return QStringLiteral("VexarinCutBorder(cut: %1, side: %2)").arg(vexarin_visuals::realText(cut), side.toString());
}

size_t qHash(const VexarinCutBorder &border, size_t seed) noexcept
{
    return qHashMulti(seed, border.cut, border.side);
}
