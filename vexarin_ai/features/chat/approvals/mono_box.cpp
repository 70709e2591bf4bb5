#include "vexarin_ai/features/chat/approvals/mono_box.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace lumaroq {

MonoBox::MonoBox(QWidget *child, QWidget *parent) : QFrame(parent), m_child(child), m_scroll(new QScrollArea(this))
{
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The box paints its own fill; the scroll area and its viewport stay see-through.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(child);
    // The text inside takes the focus and the keyboard: a second stop for the box around it would be a nameless
    // one, so the box follows the text cursor instead.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    if (auto *text = qobject_cast<QTextEdit *>(child))
        connect(text, &QTextEdit::cursorPositionChanged, this, [this, text] {
            if (!text->hasFocus())
                return; // filled, not walked
            const QRect at = text->cursorRect();
            m_scroll->ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + padding, at.height() / 2 + padding);
        });
    child->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_scroll);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    child->installEventFilter(this);
    refit();
}

void MonoBox::refit()
{
    const QSize inner = m_child->sizeHint();
    if (m_child->size() != inner)
        m_child->resize(inner);
    const bool wide = inner.width() > width() - 2 * padding;
    const int bar = wide ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(std::min(maxHeight, inner.height() + bar + 2 * padding));
}

void MonoBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    refit();
}

bool MonoBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        refit();
    if (watched == m_child && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(); // the focus mark
    return QFrame::eventFilter(watched, event);
}

void MonoBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = HouseStyle::themeOf(this);
    VexarinCutBorder {.cut = 8}.fill(&painter, QRectF(rect()), theme.colors.surfaceContainerHighest);
    // The text inside has no frame of its own to show that the keyboard is in it.
    if (HouseStyle::showsKeyboardFocus(m_child))
        VexarinCutBorder {.cut = 8, .side = theme.focusRing}.paint(&painter, QRectF(rect()));
}

MonoText::MonoText(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    document()->setDocumentMargin(0);
    setFont(monoFont());
    // The pointer of the surrounding text, not the text cursor of an editor.
    viewport()->setCursor(Qt::ArrowCursor);
}

QFont MonoText::monoFont()
{
    QFont font(VexarinFonts::mono());
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

void MonoText::setMonoText(const QString &text, const QColor &colour)
{
    clear();
    QTextCursor cursor(document());
    QTextBlockFormat block;
    block.setLineHeight(14 * lineHeight, QTextBlockFormat::FixedHeight);
    QTextCharFormat chars;
    chars.setFont(monoFont());
    chars.setForeground(colour);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(chars);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(block, chars);
        cursor.insertText(lines[i], chars);
    }
    fitToContent();
}

void MonoText::fitToContent()
{
    moveCursor(QTextCursor::Start);
    document()->setTextWidth(-1);
    updateGeometry();
    resize(sizeHint());
}

QSize MonoText::sizeHint() const
{
    const QSizeF size = document()->size();
    return {static_cast<int>(std::ceil(size.width())) + 2, static_cast<int>(std::ceil(size.height()))};
}

} // namespace lumaroq
