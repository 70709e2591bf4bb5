#include "vexarin_ai/features/chat/answer/selectable_text.h"

#include "vexarin_ai/features/chat/answer/answer_accessible.h"
#include "vexarin_ai/features/chat/answer/citation_chip.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"

#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace lumaroq {

namespace {

// The words a reader reads for the item at a position: a formula's TeX, a chip's number in brackets.
QString itemText(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1); // the format of the character before the cursor
    const QTextCharFormat format = cursor.charFormat();
    switch (format.objectType()) {
    case MathObjectHandler::kType:
        return format.property(MathObjectHandler::kTexProperty).toString();
    case CitationChipHandler::kType:
        return QLatin1Char('[') + QString::number(format.property(CitationChipHandler::kNumberProperty).toLongLong())
            + QLatin1Char(']');
    default:
        return {};
    }
}

// The document's characters one for one, with its marks of paragraphs and frames as line breaks.
QChar readableChar(QChar c)
{
    switch (c.unicode()) {
    case QChar::ParagraphSeparator:
    case QChar::LineSeparator:
    case 0xFDD0: // a frame (a table) begins
    case 0xFDD1: // and ends
        return QLatin1Char('\n');
    case QChar::Nbsp:
        return QLatin1Char(' ');
    default:
        return c;
    }
}

} // namespace

SelectableText::SelectableText()
{
    installAnswerAccessibility();
}

QString SelectableText::readableText(int from, int to) const
{
    const QTextDocument &document = textDocument();
    const QString raw = document.toRawText();
    from = std::clamp(from, 0, int(raw.size()));
    to = std::clamp(to, from, int(raw.size()));
    QString out;
    out.reserve(to - from);
    for (int p = from; p < to; ++p) {
        const QChar c = raw.at(p);
        if (c == QChar::ObjectReplacementCharacter)
            out += itemText(document, p);
        else
            out += readableChar(c);
    }
    return out;
}

int SelectableText::toReadable(int position, int from) const
{
    const QTextDocument &document = textDocument();
    const QString raw = document.toRawText();
    from = std::clamp(from, 0, int(raw.size()));
    position = std::clamp(position, from, int(raw.size()));
    int offset = position - from;
    for (int p = from; p < position; ++p) {
        if (raw.at(p) == QChar::ObjectReplacementCharacter)
            offset += int(itemText(document, p).size()) - 1;
    }
    return offset;
}

int SelectableText::fromReadable(int offset, int from) const
{
    const QTextDocument &document = textDocument();
    const QString raw = document.toRawText();
    from = std::clamp(from, 0, int(raw.size()));
    int reached = 0;
    for (int p = from; p < raw.size(); ++p) {
        const int width = raw.at(p) == QChar::ObjectReplacementCharacter ? int(itemText(document, p).size()) : 1;
        if (offset < reached + width)
            return p;
        reached += width;
    }
    return int(raw.size());
}

void SelectableText::select(int from, int to)
{
    for (QWidget *w = textWidget()->parentWidget(); w; w = w->parentWidget()) {
        if (auto *owner = dynamic_cast<TextSelectionOwner *>(w)) {
            owner->selectText(*this, from, to);
            return;
        }
    }
    setSelectedRange(from, to);
}

void SelectableText::setSelectedRange(int from, int to)
{
    if (from >= to)
        from = to = 0;
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    textWidget()->update();
}

int SelectableText::textLength() const
{
    return std::max(0, textDocument().characterCount() - 1);
}

int SelectableText::positionAt(QPointF widgetPoint) const
{
    const QTextDocument &document = textDocument();
    const QPointF at = widgetPoint - textOrigin();
    if (at.y() < 0)
        return 0;
    if (at.y() >= document.size().height())
        return textLength();
    const int hit = document.documentLayout()->hitTest(at, Qt::FuzzyHit);
    return hit < 0 ? textLength() : std::clamp(hit, 0, textLength());
}

std::pair<int, int> SelectableText::wordAt(int position) const
{
    QTextCursor cursor(const_cast<QTextDocument *>(&textDocument()));
    cursor.setPosition(std::clamp(position, 0, textLength()));
    cursor.select(QTextCursor::WordUnderCursor);
    return {cursor.selectionStart(), cursor.selectionEnd()};
}

QString SelectableText::textOf(int from, int to) const
{
    from = std::clamp(from, 0, textLength());
    to = std::clamp(to, 0, textLength());
    if (from >= to)
        return {};
    QTextCursor cursor(const_cast<QTextDocument *>(&textDocument()));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // The toolkit marks paragraph ends and line breaks with separators of its own.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    // Formulas and chips are object characters: they have no text to copy.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

void SelectableText::addSelection(QAbstractTextDocumentLayout::PaintContext &context, const QPalette &palette) const
{
    if (m_from >= m_to)
        return;
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(const_cast<QTextDocument *>(&textDocument()));
    selection.cursor.setPosition(std::clamp(m_from, 0, textLength()));
    selection.cursor.setPosition(std::clamp(m_to, 0, textLength()), QTextCursor::KeepAnchor);
    selection.format.setBackground(palette.brush(QPalette::Highlight));
    selection.format.setForeground(palette.brush(QPalette::HighlightedText));
    context.selections.append(selection);
}

} // namespace lumaroq
