#pragma once

#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_kit/visuals/vexarin_text_theme.h"

#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace lumaroq {

// The inline editor that takes a user message's place while it is edited: a field of 1 to 6 lines
// ("message-editor-input") over Cancel ("message-editor-cancel") and Send ("message-editor-send",
// enabled while the trimmed text is not empty). The field gets the focus once the editor is shown.
//
// Keys of the field: Escape cancels; Enter submits, except with Shift or Alt held (a line break) or
// while an input method composes. Both are taken from the field and everything above it, repeats
// too, though a repeat does nothing. Submitting hands over the trimmed text and leaves the editor
// open: the chat closes it.
class MessageEditor : public QWidget {
    Q_OBJECT
public:
    MessageEditor(const QString &initialText, std::function<void()> onCancel,
                  std::function<void(const QString &)> onSubmit, const VexarinTextStyle &textStyle,
                  const AppStrings &strings, QWidget *parent = nullptr);

    QPlainTextEdit *field() const { return m_field; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Whether the key is the editor's; `act` runs its effect (key-down), else only the answer.
    bool handleKey(const QKeyEvent &event, bool act);
    void submit();
    void updateHeight();
    void updateSend();

    std::function<void()> m_onCancel;
    std::function<void(const QString &)> m_onSubmit;
    QPlainTextEdit *m_field;
    QPushButton *m_cancel;
    QPushButton *m_send;
    bool m_focusAsked = false;
};

} // namespace lumaroq
