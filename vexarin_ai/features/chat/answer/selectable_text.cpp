#include "vexarin_ai/features/chat/answer/selectable_text.h"

#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace lumaroq {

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
