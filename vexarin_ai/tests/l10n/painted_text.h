#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

namespace lumaroq::test {

// What a widget and its children paint, as the reader sees it: each run of text the toolkit hands to the paint
// engine (in visual order, one run per direction and script) and each picture, placed in the widget's coordinates.
struct PaintedText {
    QString text; // the run's characters, direction marks dropped, no-break spaces as spaces
    QRectF rect;
};

struct Painted {
    QList<PaintedText> texts;
    QList<QRectF> pictures;

    // The runs whose middle lies inside the area, read from left to right.
    QList<PaintedText> within(const QRectF &area) const;
    // Their characters joined left to right: what a reader sees of a line inside the area.
    QString seenIn(const QRectF &area) const;
    // The run holding the text, or an empty one.
    PaintedText find(const QString &text) const;
};

Painted paintedBy(QWidget &widget);

} // namespace lumaroq::test
