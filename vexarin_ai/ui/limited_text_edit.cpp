#include "vexarin_ai/ui/limited_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextCursor>

#include <algorithm>

namespace lumaroq {

LimitedTextEdit::LimitedTextEdit(int maxLength, int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent), m_maxLength(maxLength), m_minLines(minLines), m_maxLines(maxLines)
{
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { limit(position, added); });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &LimitedTextEdit::fit);
    fit();
}

QString LimitedTextEdit::counterText() const
{
    return QStringLiteral("%1/%2").arg(toPlainText().size()).arg(m_maxLength);
}

void LimitedTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

void LimitedTextEdit::limit(int position, int added)
{
    if (m_limiting || added <= 0)
        return;
    const int over = toPlainText().size() - m_maxLength;
    if (over <= 0)
        return;
    m_limiting = true;
    QTextCursor cursor(document());
    // Replacing the whole text may report one character more than there is (the last paragraph's
    // end), so the end is kept inside the document.
    const int end = std::min(position + added, document()->characterCount() - 1);
    cursor.setPosition(std::max(position, end - over));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.joinPreviousEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_limiting = false;
}

void LimitedTextEdit::fit()
{
    const int lines =
        std::clamp(int(document()->documentLayout()->documentSize().height()), m_minLines, m_maxLines);
    const int frame = frameWidth() * 2;
    const int margins =
        int(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom();
    setFixedHeight(lines * fontMetrics().lineSpacing() + frame + margins + 4);
}

} // namespace lumaroq
