#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QPlainTextEdit;
class QWidget;

namespace lumaroq {

// Hands a text field's keys to a handler before the field sees them. A key the handler takes is
// claimed on the shortcut override as well, so that it reaches the field's key press (and the
// handler) instead of a shortcut of a window above (Enter to send, Escape to cancel, Ctrl+V to paste).
// A child of the field: it goes with it.
class FieldKeyFilter : public QObject {
public:
    // `act` is false on the shortcut override, where nothing may happen yet; true on the key press.
    // Gives whether the handler takes the key.
    using Handler = std::function<bool(const QKeyEvent &event, bool act)>;

    FieldKeyFilter(QWidget *field, Handler handler);

    // An input method is composing text in the field: Enter confirms the composition there.
    static bool composing(const QPlainTextEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_field;
    Handler m_handler;
};

} // namespace lumaroq
