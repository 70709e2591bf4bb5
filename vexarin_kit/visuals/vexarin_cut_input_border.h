#pragma once

#include "vexarin_kit/visuals/vexarin_cut_border.h"

// The house shape as the border of a text field. It is an outline border: a floating label sits on
// its upper edge, but the stroke is drawn whole, without a gap behind the label.
struct VexarinCutInputBorder {
    qreal cut = 0.0;
    VexarinBorderSide borderSide = VexarinBorderSide::noStroke();

    bool isOutline() const { return true; }

    QPainterPath path(const QRectF &r) const { return VexarinCutBorder::cutPath(r, cut); }
    QPainterPath innerPath(const QRectF &r) const { return shape().innerPath(r); }
    QMarginsF dimensions() const { return shape().dimensions(); }

    // The label gap is accepted for the text field's sake and ignored.
    void paint(QPainter *painter, const QRectF &r, qreal gapStart = 0.0, qreal gapExtent = 0.0) const;

    VexarinCutInputBorder scale(qreal t) const { return {.cut = cut * t, .borderSide = borderSide.scale(t)}; }
    VexarinCutInputBorder copyWith(const VexarinBorderSide &side) const { return {.cut = cut, .borderSide = side}; }

    std::optional<VexarinCutInputBorder> lerpFrom(const VexarinCutInputBorder *a, qreal t) const;
    template <class Other>
    std::optional<VexarinCutInputBorder> lerpFrom(const Other *, qreal) const
    {
        return std::nullopt;
    }
    std::optional<VexarinCutInputBorder> lerpTo(const VexarinCutInputBorder *b, qreal t) const;
    template <class Other>
    std::optional<VexarinCutInputBorder> lerpTo(const Other *, qreal) const
    {
        return std::nullopt;
    }

    QString toString() const;

    bool operator==(const VexarinCutInputBorder &other) const = default;

private:
    VexarinCutBorder shape() const { return {.cut = cut, .side = borderSide}; }
};

size_t qHash(const VexarinCutInputBorder &border, size_t seed = 0) noexcept;
