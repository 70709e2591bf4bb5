#pragma once

#include <QAbstractTextDocumentLayout>
#include <QPointF>
#include <QString>

class QPalette;
class QTextDocument;
class QWidget;

namespace lumaroq {

class SelectableText;

// Who keeps the one selection that covers a text: the chat list. A screen reader selects through it,
// so that what it selected is what Copy copies.
class TextSelectionOwner {
public:
    virtual ~TextSelectionOwner() = default;
    // Selects [from, to) of the text alone; an empty range clears a selection that lies in the text.
    virtual void selectText(SelectableText &text, int from, int to) = 0;
};

// A run of text that the chat list's one selection can cover: an answer's paragraph, heading, table
// cell or code, or a user's message. The text is not selectable on its own; the list finds these
// among a bubble's widgets, orders them as they read, and tells each which range of its document to
// paint as selected. Positions are the document's character positions.
//
// A screen reader reads the text as readableText gives it (every run is exposed with its text, see
// answer_accessible.h): a formula inside it as its TeX, a citation chip as its number in brackets,
// paragraphs and cells on lines of their own. Its offsets convert to positions and back.
class SelectableText {
public:
    SelectableText();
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

    // The text of the positions [from, to) as a reader reads it.
    QString readableText(int from, int to) const;
    QString readableText() const { return readableText(0, textLength()); }
    // The offset in readableText(from, …) of a position at or after from.
    int toReadable(int position, int from = 0) const;
    // The position of an offset in readableText(from, …); an offset inside an item's words gives the item's.
    int fromReadable(int offset, int from = 0) const;
    // Selects [from, to) through the owner of the selection, or on its own where none is above it.
    void select(int from, int to);
    // Counts the changes of the content, so that what was made for an earlier content is known stale.
    quint64 contentVersion() const { return m_version; }

protected:
    // Implementers call this when the document's content changed.
    void noteContentChanged() { ++m_version; }
    // Adds the selected range, if any, to what a paint draws, in the palette's highlight colours.
    void addSelection(QAbstractTextDocumentLayout::PaintContext &context, const QPalette &palette) const;

private:
    int m_from = 0;
    int m_to = 0;
    quint64 m_version = 0;
};

} // namespace lumaroq
