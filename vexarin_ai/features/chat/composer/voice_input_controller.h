#pragma once

#include "vexarin_ai/api/records/transcription.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QKeyEvent;

namespace lumaroq {

enum class VoiceState { idle, recording, uploading };

// Microphone access is not granted.
class VoicePermissionDenied : public std::runtime_error {
public:
    VoicePermissionDenied() : std::runtime_error("microphone access is not granted") {}
};

// The recorder of one take. Every operation completes later; a failure is thrown.
class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Begins recording into a new file.
    virtual QCoro::Task<> start() = 0;
    // Ends recording: the file's bytes, or none.
    virtual QCoro::Task<std::optional<QByteArray>> stop() = 0;
    // Ends any recording and deletes the take's file.
    virtual QCoro::Task<> discard() = 0;
    // Releases the platform recorder.
    virtual QCoro::Task<> dispose() = 0;
};

// Makes the recorder of every new take; program-wide, replaceable by tests. Default: a
// RecordVoiceRecorder over the platform's recorder.
extern std::function<std::shared_ptr<VoiceRecorder>()> voiceRecorderFactory;

// The application-wide flag "a dictation records": every state change of any controller sets it to
// whether that controller now records.
class VoiceActivity : public QObject {
    Q_OBJECT
public:
    bool value() const { return m_value; }
    void set(bool value);

signals:
    void changed(bool value);

private:
    bool m_value = false;
};

struct VoiceInputHooks {
    std::function<QCoro::Task<Transcription>(QByteArray audio, QString fileName)> transcribe;
    std::function<void(const QString &text)> onTranscript; // a non-empty transcript
    std::function<void(std::exception_ptr failure)> onError;
};

struct VoiceInputOptions {
    // The clock's tick, which adds exactly this much to elapsed. Zero: no timer runs and tick() is
    // called by hand (tests).
    std::chrono::milliseconds tick {100};
};

// The state machine of one composer's dictation: idle → recording (at once, before the
// permission answer) → uploading (stop at 0.4 s or more, or 60 s of ticks) → idle. A cancel, an
// Escape or a stop under 0.4 s drops the take; every take's file is deleted whatever its end.
// After dispose() nothing is notified and neither hook is called.
//
// Lifetime: owned by its composer. A start or stop still running when the controller goes ends
// without touching it; its recorder is dropped all the same.
class VoiceInputController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds minimumTake {400};
    static constexpr std::chrono::milliseconds limit {60000};

    explicit VoiceInputController(VoiceInputHooks hooks, VoiceInputOptions options = {}, QObject *parent = nullptr);
    ~VoiceInputController() override;

    static VoiceActivity &active();

    VoiceState state() const { return m_state; }
    std::chrono::milliseconds elapsed() const { return m_elapsed; }
    bool hasRecorder() const { return m_recorder != nullptr; }
    bool clockRunning() const { return m_clockRunning; }
    bool disposed() const { return m_disposed; }

    QCoro::Task<> start();
    QCoro::Task<> stop();
    QCoro::Task<> cancel();
    void dispose();

    // One tick of the clock (the timer calls it every tick while recording).
    void tick();

signals:
    void changed();
    void elapsedChanged(std::chrono::milliseconds elapsed);

private:
    void setState(VoiceState state);
    void setElapsed(std::chrono::milliseconds elapsed);
    void startClock();
    void stopClock();
    static QCoro::Task<> drop(std::shared_ptr<VoiceRecorder> recorder);

    VoiceInputHooks m_hooks;
    VoiceInputOptions m_options;
    VoiceState m_state = VoiceState::idle;
    std::chrono::milliseconds m_elapsed {0};
    std::shared_ptr<VoiceRecorder> m_recorder;
    QTimer m_clock;
    bool m_clockRunning = false;
    bool m_disposed = false;
};

// The text field's value as dictation sees it: the text, the selection (negative: none) and the
// input method's composing range (negative: none).
struct TextFieldValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;
    int composingStart = -1;
    int composingEnd = -1;

    bool operator==(const TextFieldValue &) const = default;
};

// The value with the trimmed transcript in place of the selection (at the end without one), a space
// before it after text that does not end in white space, a space after it before a letter or digit
// of any script, the caret right after it and no composing range. A blank transcript changes
// nothing.
TextFieldValue insertTranscript(const TextFieldValue &value, const QString &transcript);

// Escape pressed (not a repeat) while the controller records: cancels the take and takes the key.
bool voiceEscape(const QKeyEvent &event, VoiceInputController &controller);

// m:ss of the whole seconds, from 0:00 to 99:59.
QString formatRecordingTime(std::chrono::microseconds duration);

} // namespace lumaroq
