#include "vexarin_kit/visuals/vexarin_shadow_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A blurred copy of a rectangle's coverage, computed exactly: a Gaussian blur of a box is the
// product of two one-dimensional error-function ramps.
VexarinShadowCache::Shadow makeShadow(QSize size, qreal blur, QRgb colour)
{
    const qreal sigma = blur / 2.0;
    const qreal pad = std::ceil(3.0 * sigma) + 1.0;
    const int w = int(std::ceil(size.width() + 2 * pad));
    const int h = int(std::ceil(size.height() + 2 * pad));
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    const auto ramp = [sigma, pad](int n, qreal extent) {
        std::vector<qreal> out(size_t(std::max(n, 1)));
        for (int i = 0; i < n; ++i) {
            const qreal x = i + 0.5 - pad;
            if (sigma <= 0.0) {
                out[size_t(i)] = (x >= 0 && x <= extent) ? 1.0 : 0.0;
                continue;
            }
            const qreal k = 1.0 / (sigma * std::sqrt(2.0));
            out[size_t(i)] = 0.5 * (std::erf(x * k) - std::erf((x - extent) * k));
        }
        return out;
    };
    const auto fx = ramp(w, size.width());
    const auto fy = ramp(h, size.height());
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const qreal a = std::clamp(fx[size_t(x)] * fy[size_t(y)], 0.0, 1.0);
            line[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), int(std::lround(a * 255))));
        }
    }
    return {image, QPoint(-int(pad), -int(pad))};
}

} // namespace

QRect VexarinShadowCache::Shadow::visibleRect(qreal opacity) const
{
    // The blur is the product of two ramps, strongest through the middle: the middle row and column
    // hold the strongest pixel of every column and row. Symmetric, so one side gives both.
    const auto rim = [opacity](int n, const auto &alphaAt) {
        int i = 0;
        while (i < (n + 1) / 2 && alphaAt(i) * opacity < 0.5)
            ++i;
        return i;
    };
    const int w = image.width(), h = image.height();
    const int left = rim(w, [this, h](int x) { return qAlpha(image.pixel(x, h / 2)); });
    const int top = rim(h, [this, w](int y) { return qAlpha(image.pixel(w / 2, y)); });
    if (left == (w + 1) / 2 || top == (h + 1) / 2)
        return {};
    return QRect(origin + QPoint(left, top), QSize(w - 2 * left, h - 2 * top));
}

qreal VexarinShadowCache::blurRadiusKey(qreal blur)
{
    blur = std::max(blur, 0.0);
    return blur < 4.0 ? std::round(blur * 2.0) / 2.0 : std::round(blur);
}

const VexarinShadowCache::Shadow &VexarinShadowCache::shadow(QSize size, qreal blur, QRgb colour)
{
    if (size != m_size) {
        m_shadows.clear();
        m_size = size;
    }
    const qreal radius = blurRadiusKey(blur);
    const auto key = std::make_tuple(radius, qRgb(qRed(colour), qGreen(colour), qBlue(colour)));
    auto found = m_shadows.find(key);
    if (found == m_shadows.end()) {
        found = m_shadows.emplace(key, makeShadow(size, radius, colour)).first;
        ++m_made;
    }
    return found->second;
}
