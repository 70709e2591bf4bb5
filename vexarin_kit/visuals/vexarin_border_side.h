#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// The stroke of a house-shaped border: colour, width, solid or none, and where it lies relative to
// the edge (-1 inside, 0 centred, +1 outside).
struct VexarinBorderSide {
    QColor color = QColor(Qt::black);
    qreal width = 1.0;
    bool none = false;
    qreal alignment = -1.0;

    static constexpr qreal inside = -1.0;
    static constexpr qreal centred = 0.0;
    static constexpr qreal outside = 1.0;

    // No stroke at all: paints nothing and takes no room.
    static VexarinBorderSide noStroke() { return {.color = QColor(Qt::black), .width = 0.0, .none = true}; }

    // How far the stroke reaches into the shape: the full width inside, half of it centred, 0 outside.
    qreal inset() const { return width * (1.0 - (alignment + 1.0) / 2.0); }

    // Width scaled by t; a side scaled to nothing becomes no stroke.
    VexarinBorderSide scale(qreal t) const;

    // From a to b by t. A missing (none) end counts as b's or a's colour made transparent, so that a
    // stroke fades in or out instead of jumping.
    static VexarinBorderSide lerp(const VexarinBorderSide &a, const VexarinBorderSide &b, qreal t);

    QString toString() const;

    bool operator==(const VexarinBorderSide &other) const = default;
};

size_t qHash(const VexarinBorderSide &side, size_t seed = 0) noexcept;

namespace vexarin_visuals {
// A real as the house text forms write it: always with a fraction ("8.0", "0.5").
QString realText(qreal value);
} // namespace vexarin_visuals
