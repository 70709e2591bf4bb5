#include "vexarin_ai/features/chat/message/message_editor.h"

#include "vexarin_ai/ui/field_key_filter.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace lumaroq {

namespace {

constexpr qreal kCut = 8;
constexpr int kMaxLines = 6;
constexpr int kTextPadY = 4;

} // namespace

MessageEditor::MessageEditor(const QString &initialText, std::function<void()> onCancel,
                             std::function<void(const QString &)> onSubmit, const VexarinTextStyle &textStyle,
                             const AppStrings &strings, QWidget *parent)
    : QWidget(parent), m_onCancel(std::move(onCancel)), m_onSubmit(std::move(onSubmit)),
      m_field(new QPlainTextEdit(this)), m_cancel(new QPushButton(strings.cancel(), this)),
      m_send(new QPushButton(strings.send(), this))
{
    const AppTheme theme = HouseStyle::themeOf(this);
    m_field->setObjectName(QStringLiteral("message-editor-input"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setAutoFillBackground(false);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setTabChangesFocus(true);
    m_field->setFont(textStyle.font);
    m_field->setContentsMargins(0, kTextPadY, 0, kTextPadY);
    m_field->document()->setDocumentMargin(0);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Text, textStyle.color.value_or(theme.colors.onSurface));
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    m_field->setPlainText(initialText);
    QTextCursor caret = m_field->textCursor();
    caret.movePosition(QTextCursor::End);
    m_field->setTextCursor(caret);
    new FieldKeyFilter(m_field, [this](const QKeyEvent &event, bool act) { return handleKey(event, act); });

    m_cancel->setObjectName(QStringLiteral("message-editor-cancel"));
    m_cancel->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    m_send->setObjectName(QStringLiteral("message-editor-send"));
    m_send->setProperty(HouseStyle::variantProperty, QStringLiteral("filled"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    connect(m_send, &QPushButton::clicked, this, &MessageEditor::submit);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 8, 8);
    column->setSpacing(8);
    column->addWidget(m_field);
    column->addLayout(buttons);

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        updateSend();
        updateHeight();
    });
    connect(m_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MessageEditor::updateHeight);
    updateSend();
    updateHeight();
}

QString MessageEditor::text() const
{
    return m_field->toPlainText();
}

void MessageEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focusAsked)
        return;
    m_focusAsked = true;
    // After the frame, so that the list has placed the editor before it scrolls to the caret.
    QTimer::singleShot(0, m_field, [field = QPointer<QPlainTextEdit>(m_field)] {
        if (field && field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

void MessageEditor::updateSend()
{
    m_send->setEnabled(!m_field->toPlainText().trimmed().isEmpty());
}

void MessageEditor::updateHeight()
{
    // A plain text document counts its height in lines, wrapped ones included.
    const int lines = std::clamp(int(m_field->document()->size().height()), 1, kMaxLines);
    const QFontMetrics fm(m_field->font());
    const int margins = 2 * kTextPadY + 2 * m_field->frameWidth() + 2;
    m_field->setFixedHeight(lines * fm.lineSpacing() + margins);
}

void MessageEditor::submit()
{
    const QString text = m_field->toPlainText().trimmed();
    if (text.isEmpty() || !m_onSubmit)
        return;
    m_onSubmit(text);
}

bool MessageEditor::handleKey(const QKeyEvent &event, bool act)
{
    const int key = event.key();
    if (key == Qt::Key_Escape) {
        if (act && !event.isAutoRepeat() && m_onCancel)
            m_onCancel();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::ShiftModifier || FieldKeyFilter::composing(m_field))
        return false;
    if (mods & Qt::AltModifier) {
        // Qt's text field drops Alt+Enter, where the user expects the line break Shift+Enter gives.
        if (act)
            m_field->textCursor().insertBlock();
        return act;
    }
    if (act && !event.isAutoRepeat())
        submit();
    return true;
}

void MessageEditor::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const VexarinCutBorder border {.cut = kCut, .side = {.color = theme.colors.primary, .width = 1.0}};
    border.fill(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.colors.surfaceContainerHighest);
}

} // namespace lumaroq
