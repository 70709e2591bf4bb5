#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <map>
#include <tuple>

// The blurred shadows of one rectangle, each made once and kept. A shadow that drifts slowly meets
// the same few blur radii again on every loop of its animation; blurring anew for every frame was
// most of what a glow at rest cost.
//
// A shadow is made in its colour at full opacity: the painter's opacity gives it the opacity of the
// moment, so one image serves every opacity. Blur radii are rounded (blurRadiusKey) so that a
// radius that moves continuously meets a handful of images rather than a new one each frame.
class VexarinShadowCache {
public:
    struct Shadow {
        QImage image;
        QPoint origin; // where the image's top left lies from the rectangle's top left

        // Where the shadow drawn at this opacity leaves a mark (from the rectangle's top left): its
        // faint rim rounds to nothing, and a frame need not repaint or blend it.
        QRect visibleRect(qreal opacity) const;
    };

    // The shadow of a rectangle of this size, blurred by `blur` (a Gaussian whose standard
    // deviation is half the radius) in `colour` at full opacity. A size other than the last one's
    // drops the images of the old size.
    const Shadow &shadow(QSize size, qreal blur, QRgb colour);

    // The radius an image is made for: the nearest half pixel below 4, the nearest pixel above,
    // where a pixel changes a shadow by less than one level of opacity.
    static qreal blurRadiusKey(qreal blur);

    // How many images were made since the cache was, and how many it holds.
    int made() const { return m_made; }
    int size() const { return int(m_shadows.size()); }

private:
    QSize m_size;
    std::map<std::tuple<qreal, QRgb>, Shadow> m_shadows;
    int m_made = 0;
};
