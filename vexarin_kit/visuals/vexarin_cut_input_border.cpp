#include "vexarin_kit/visuals/vexarin_cut_input_border.h"

#include <QHashFunctions>

void VexarinCutInputBorder::paint(QPainter *painter, const QRectF &r, qreal, qreal) const
{
    shape().paint(painter, r);
}

std::optional<VexarinCutInputBorder> VexarinCutInputBorder::lerpFrom(const VexarinCutInputBorder *a, qreal t) const
{
    if (!a)
        return scale(t);
    return VexarinCutInputBorder{.cut = a->cut + (cut - a->cut) * t,
                                 .borderSide = VexarinBorderSide::lerp(a->borderSide, borderSide, t)};
}

std::optional<VexarinCutInputBorder> VexarinCutInputBorder::lerpTo(const VexarinCutInputBorder *b, qreal t) const
{
    if (!b)
        return scale(1.0 - t);
    return VexarinCutInputBorder{.cut = cut + (b->cut - cut) * t,
                                 .borderSide = VexarinBorderSide::lerp(borderSide, b->borderSide, t)};
}

QString VexarinCutInputBorder::toString() const
{
    return QStringLiteral("VexarinCutInputBorder(cut: %1, borderSide: %2)")
        .arg(vexarin_visuals::realText(cut), borderSide.toString());
}

size_t qHash(const VexarinCutInputBorder &border, size_t seed) noexcept
{
    // Salted so that a field border and a shape border of the same numbers hash apart.
    return qHashMulti(seed, QStringLiteral("input"), border.cut, border.borderSide);
}
