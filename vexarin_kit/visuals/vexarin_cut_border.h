#pragma once

#include "vexarin_kit/visuals/vexarin_border_side.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

// The house shape: a rectangle whose top-left and bottom-right corners are cut off at 45 degrees,
// each cut `cut` logical pixels along both legs, with an optional stroke. An immutable value.
struct VexarinCutBorder {
    qreal cut = 0.0;
    VexarinBorderSide side = VexarinBorderSide::noStroke();

    // The closed cut polygon of r, the cut clamped to [0, half the shorter side].
    static QPainterPath cutPath(const QRectF &r, qreal cut);

    QPainterPath path(const QRectF &r) const { return cutPath(r, cut); }
    // The outer path shrunk on every side by the stroke's inset: where content may go.
    QPainterPath innerPath(const QRectF &r) const;
    QMarginsF dimensions() const;

    // Strokes the shape; a stroke of style none paints nothing. Fills nothing.
    void paint(QPainter *painter, const QRectF &r) const;
    // Fills the shape with a brush and then strokes it: the usual way a surface is drawn.
    void fill(QPainter *painter, const QRectF &r, const QBrush &brush) const;

    VexarinCutBorder scale(qreal t) const;
    VexarinCutBorder copyWith(const VexarinBorderSide &newSide) const { return {.cut = cut, .side = newSide}; }

    // From a to this by t; a null a scales this up from nothing. A border of another kind gives no
    // result, so that the caller's own fallback applies.
    std::optional<VexarinCutBorder> lerpFrom(const VexarinCutBorder *a, qreal t) const;
    template <class Other>
    std::optional<VexarinCutBorder> lerpFrom(const Other *, qreal) const
    {
        return std::nullopt;
    }
    // From this to b by t; a null b scales this down to nothing; another kind gives no result.
    std::optional<VexarinCutBorder> lerpTo(const VexarinCutBorder *b, qreal t) const;
    template <class Other>
    std::optional<VexarinCutBorder> lerpTo(const Other *, qreal) const
    {
        return std::nullopt;
    }

    QString toString() const;

    bool operator==(const VexarinCutBorder &other) const = default;
};

size_t qHash(const VexarinCutBorder &border, size_t seed = 0) noexcept;
