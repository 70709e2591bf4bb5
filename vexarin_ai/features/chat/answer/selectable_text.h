#pragma once

#include <QAbstractTextDocumentLayout>
#include <QPointF>
#include <QString>

class QPalette;
class QTextDocument;
class QWidget;

namespace lumaroq {

// A run of text that the chat list's one selection can cover: an answer's paragraph, heading, table
// cell or code, or a user's message. The text is not selectable on its own; the list finds these
// among a bubble's widgets, orders them as they read, and tells each which range of its document to
// paint as selected. Positions are the document's character positions.
class SelectableText {
public:
    virtual ~SelectableText() = default;

    virtual QWidget *textWidget() = 0;
    // The document laid out as it is painted now.
    virtual const QTextDocument &textDocument() const = 0;
    // Where the document's origin is in the widget.
    virtual QPointF textOrigin() const = 0;

    // Paints [from, to) as selected; an empty range paints none.
    void setSelectedRange(int from, int to);
    int selectedFrom() const { return m_from; }
    int selectedTo() const { return m_to; }

    // The last position: after the last character.
    int textLength() const;
    // The position nearest to a point of the widget; points above or below the text give its start or end.
    int positionAt(QPointF widgetPoint) const;
    // The word around a position, as a range; an empty range between words.
    std::pair<int, int> wordAt(int position) const;
    // The text of [from, to) with line breaks between its paragraphs.
    QString textOf(int from, int to) const;

protected:
    // Adds the selected range, if any, to what a paint draws, in the palette's highlight colours.
    void addSelection(QAbstractTextDocumentLayout::PaintContext &context, const QPalette &palette) const;

private:
    int m_from = 0;
    int m_to = 0;
};

} // namespace lumaroq
