#pragma once

#include "vexarin_ai/api/records/transcription.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include "vexarin_kit/ui/vexarin_key_router.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class QHBoxLayout;
class QToolButton;

namespace lumaroq {

class AttachmentChip;
class ChatController;
class FlowLayout;
class MicButton;
class ModelPickerButton;
class ModelsController;
class RecordingIndicator;
class VoiceInputController;

// What the chat body gives its composer. The field is the chat body's: it holds the text, the
// selection and the focus, and survives the composer.
struct ComposerInputs {
    QPlainTextEdit *field = nullptr;
    ChatController &chat;
    std::function<void()> onSend;     // sends the field's text
    std::function<void()> onAttach;   // opens the image picker
    std::function<bool()> onEditLast; // opens the editor on the last user message; true when it did
    // The chat's AssistantApi::transcribe, handed to dictation.
    std::function<QCoro::Task<Transcription>(QByteArray audio, QString fileName)> transcribe;
    // The account's catalogue, when one is provided above the chat.
    ModelsController *models = nullptr;
};

// The input box at the foot of a chat: the pending attachments' chips (wrapping), the text field
// ("composer-input", 1 to 4 lines, then it scrolls) and the row of Attach, the microphone, the
// model button (or the recording indicator while a take records) and Send or Stop ("stop"). Its
// frame is drawn in the primary colour while the field has focus, else in the outline colour.
//
// Keys of the field pass through the composer before the shortcuts above it and the field itself:
// Enter sends (Shift or Alt inserts a line break; an input method's composition and key repeats are
// left alone or swallowed), Up in an empty field edits the last message, and Ctrl+V attaches a
// clipboard image or image files before it falls back to the field's own paste. Drops on the field
// are off, so that dropped files reach the drop target around the chat.
class Composer : public QFrame {
    Q_OBJECT
public:
    Composer(const AppLocalizations &l10n, ComposerInputs inputs, QWidget *parent = nullptr);
    // Gives the field back to where it came from, and ends dictation.
    ~Composer() override;

    QPlainTextEdit *field() const { return m_field; }
    // The dictation controller, made on first use.
    VoiceInputController &voice();
    bool escapeHandlerRegistered() const { return m_escape.isActive(); }
    int visibleLines() const { return m_lines; }

    // Rebuilds from the chat controller and the catalogue; runs on every change of either.
    void refresh();
    // The Ctrl+V paste (public for the host's paste action).
    QCoro::Task<> paste();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the key is the composer's; `act` runs its effect (key-down), else only the answer.
    bool handleKey(const QKeyEvent &event, bool act);
    void updateHeight();
    void updateSend();
    void refreshChips();
    void onVoiceChanged();
    void onTranscript(const QString &text);
    void onVoiceError(std::exception_ptr failure);

    AppLocalizations m_l10n;
    QPointer<QPlainTextEdit> m_field;
    QPointer<QWidget> m_fieldHome;
    ChatController &m_chat;
    std::function<void()> m_onSend;
    std::function<void()> m_onAttach;
    std::function<bool()> m_onEditLast;
    std::function<QCoro::Task<Transcription>(QByteArray, QString)> m_transcribe;
    QPointer<ModelsController> m_models;

    QWidget *m_chips;
    FlowLayout *m_chipFlow;
    QList<AttachmentChip *> m_chipViews;
    QToolButton *m_attach;
    MicButton *m_mic = nullptr;
    QWidget *m_micSlot;
    QWidget *m_middle;
    QHBoxLayout *m_middleRow;
    ModelPickerButton *m_modelButton;
    RecordingIndicator *m_indicator = nullptr;
    QToolButton *m_send;
    QToolButton *m_stop;
    VoiceInputController *m_voice = nullptr;
    VexarinKeyHandlerToken m_escape;
    int m_lines = 1;
    bool m_focused = false;
};

} // namespace lumaroq
