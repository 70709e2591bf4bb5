#include "vexarin_ai/ui/field_key_filter.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace lumaroq {

FieldKeyFilter::FieldKeyFilter(QWidget *field, Handler handler)
    : QObject(field), m_field(field), m_handler(std::move(handler))
{
    field->installEventFilter(this);
}

bool FieldKeyFilter::composing(const QPlainTextEdit *field)
{
    if (!field)
        return false;
    const QTextLayout *layout = field->textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

bool FieldKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || !m_handler)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (m_handler(*static_cast<QKeyEvent *>(event), false)) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        return m_handler(*static_cast<QKeyEvent *>(event), true);
    default:
        return false;
    }
}

} // namespace lumaroq
