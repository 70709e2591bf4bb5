#include "vexarin_kit/visuals/vexarin_border_side.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

QColor lerpColor(const QColor &a, const QColor &b, qreal t)
{
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            std::clamp(mix(a.alphaF(), b.alphaF()), 0.0f, 1.0f));
}

QColor transparent(QColor c)
{
    c.setAlpha(0);
    return c;
}

} // namespace

VexarinBorderSide VexarinBorderSide::scale(qreal t) const
{
    VexarinBorderSide scaled = *this;
    scaled.width = std::max<qreal>(0.0, width * t);
    if (t <= 0.0)
        scaled.none = true;
    return scaled;
}

VexarinBorderSide VexarinBorderSide::lerp(const VexarinBorderSide &a, const VexarinBorderSide &b, qreal t)
{
    if (t == 0.0)
        return a;
    if (t == 1.0)
        return b;
    const qreal width = std::max<qreal>(0.0, a.width + (b.width - a.width) * t);
    if (a.none && b.none)
        return {.color = a.color, .width = width, .none = true, .alignment = b.alignment};
    if (width <= 0.0)
        return noStroke();
    const QColor from = a.none ? transparent(b.color) : a.color;
    const QColor to = b.none ? transparent(a.color) : b.color;
    return {.color = lerpColor(from, to, t),
            .width = width,
            .none = false,
            .alignment = a.alignment + (b.alignment - a.alignment) * t};
}

QString VexarinBorderSide::toString() const
{
    return QStringLiteral("VexarinBorderSide(color: %1, width: %2, style: %3, alignment: %4)")
        .arg(color.name(QColor::HexArgb), vexarin_visuals::realText(width),
             none ? QStringLiteral("none") : QStringLiteral("solid"), vexarin_visuals::realText(alignment));
}

size_t qHash(const VexarinBorderSide &side, size_t seed) noexcept
{
    return qHashMulti(seed, side.color.rgba64().toArgb32(), side.width, side.none, side.alignment);
}

QString vexarin_visuals::realText(qreal value)
{
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}
