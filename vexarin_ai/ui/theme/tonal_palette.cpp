#include "vexarin_ai/ui/theme/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace lumaroq {
namespace {

constexpr qreal xn = 0.95047, yn = 1.0, zn = 1.08883; // D65 white

qreal toLinear(qreal c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

qreal fromLinear(qreal c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

qreal labF(qreal t)
{
    constexpr qreal d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

qreal labFInverse(qreal t)
{
    constexpr qreal d = 6.0 / 29.0;
    return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

// Linear sRGB of an LCh colour; channels may fall outside [0, 1] when it is out of gamut.
std::array<qreal, 3> linearOf(qreal l, qreal c, qreal hDegrees)
{
    const qreal h = hDegrees * std::numbers::pi / 180.0;
    const qreal a = c * std::cos(h), b = c * std::sin(h);
    const qreal fy = (l + 16.0) / 116.0;
    const qreal x = xn * labFInverse(fy + a / 500.0);
    const qreal y = yn * labFInverse(fy);
    const qreal z = zn * labFInverse(fy - b / 200.0);
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const std::array<qreal, 3> &rgb)
{
    constexpr qreal eps = 1e-7;
    return std::all_of(rgb.begin(), rgb.end(), [](qreal v) { return v >= -eps && v <= 1.0 + eps; });
}

} // namespace

TonalPalette TonalPalette::of(const QColor &colour)
{
    const Lch lch = lchOf(colour);
    return {lch.h, lch.c};
}

TonalPalette::Lch TonalPalette::lchOf(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    const qreal r = toLinear(rgb.redF()), g = toLinear(rgb.greenF()), b = toLinear(rgb.blueF());
    const qreal x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const qreal y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const qreal z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const qreal fx = labF(x / xn), fy = labF(y / yn), fz = labF(z / zn);
    const qreal l = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), bb = 200.0 * (fy - fz);
    qreal h = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    if (h < 0)
        h += 360.0;
    return {l, std::hypot(a, bb), h};
}

QColor TonalPalette::tone(qreal t) const
{
    const qreal l = std::clamp<qreal>(t, 0.0, 100.0);
    if (l <= 0.0)
        return QColor(0, 0, 0);
    if (l >= 100.0)
        return QColor(255, 255, 255);
    // The largest chroma up to the palette's that sRGB can show at this lightness and hue.
    qreal lo = 0.0, hi = m_chroma;
    if (!inGamut(linearOf(l, hi, m_hue))) {
        for (int i = 0; i < 40; ++i) {
            const qreal mid = (lo + hi) / 2.0;
            (inGamut(linearOf(l, mid, m_hue)) ? lo : hi) = mid;
        }
        hi = lo;
    }
    const auto lin = linearOf(l, hi, m_hue);
    const auto channel = [](qreal v) { return int(std::lround(std::clamp(fromLinear(v), 0.0, 1.0) * 255.0)); };
    return QColor(channel(lin[0]), channel(lin[1]), channel(lin[2]));
}

} // namespace lumaroq
