#include "vexarin_ai/features/chat/composer/voice_input_controller.h"

#include "vexarin_ai/features/chat/composer/record_voice_recorder.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace lumaroq {

Q_LOGGING_CATEGORY(lcVoice, "lumaroq.voice")

std::function<std::shared_ptr<VoiceRecorder>()> voiceRecorderFactory = [] {
    return std::shared_ptr<VoiceRecorder>(std::make_shared<RecordVoiceRecorder>());
};

void VoiceActivity::set(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed(value);
}

VoiceInputController::VoiceInputController(VoiceInputHooks hooks, VoiceInputOptions options, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_options(options)
{
    m_clock.setInterval(m_options.tick);
    connect(&m_clock, &QTimer::timeout, this, &VoiceInputController::tick);
}

VoiceInputController::~VoiceInputController()
{
    if (!m_disposed)
        dispose();
}

VoiceActivity &VoiceInputController::active()
{
    static VoiceActivity flag;
    return flag;
}

void VoiceInputController::setState(VoiceState state)
{
    m_state = state;
    active().set(state == VoiceState::recording);
    if (!m_disposed)
        emit changed();
}

void VoiceInputController::setElapsed(std::chrono::milliseconds elapsed)
{
    if (elapsed == m_elapsed)
        return;
    m_elapsed = elapsed;
    if (!m_disposed)
        emit elapsedChanged(elapsed);
}

void VoiceInputController::startClock()
{
    m_clockRunning = true;
    if (m_options.tick.count() > 0)
        m_clock.start();
}

void VoiceInputController::stopClock()
{
    m_clockRunning = false;
    m_clock.stop();
}

void VoiceInputController::tick()
{
    if (!m_clockRunning)
        return;
    // Counts ticks, not wall time, so a busy event loop never makes a take longer than it was.
    setElapsed(m_elapsed + (m_options.tick.count() > 0 ? m_options.tick : std::chrono::milliseconds(100)));
    if (m_elapsed >= limit)
        stop();
}

QCoro::Task<> VoiceInputController::drop(std::shared_ptr<VoiceRecorder> recorder)
{
    if (!recorder)
        co_return;
    try {
        co_await recorder->discard();
    } catch (...) {
        qCDebug(lcVoice) << "A take's file could not be discarded";
    }
    try {
        co_await recorder->dispose();
    } catch (...) {
        qCDebug(lcVoice) << "A recorder could not be released";
    }
}

QCoro::Task<> VoiceInputController::start()
{
    if (m_state != VoiceState::idle || m_disposed)
        co_return;
    QPointer<VoiceInputController> self(this);
    std::shared_ptr<VoiceRecorder> recorder = voiceRecorderFactory();
    m_recorder = recorder;
    setElapsed(std::chrono::milliseconds(0));
    setState(VoiceState::recording);

    // The take was cancelled, stopped or its controller went while the recorder was asked.
    auto superseded = [&] { return !self || m_recorder != recorder; };
    std::exception_ptr failure;
    try {
        const bool allowed = co_await recorder->hasPermission();
        if (!allowed)
            throw VoicePermissionDenied();
        if (superseded())
            co_return; // whoever ended the take dropped the recorder
        co_await recorder->start();
        if (superseded()) {
            // The recorder may have started after the take was dropped: drop it again, so that
            // neither the recording nor its file outlives the take.
            co_await drop(recorder);
            co_return;
        }
        startClock();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && m_recorder == recorder) {
        m_recorder.reset();
        stopClock();
        setState(VoiceState::idle);
    }
    co_await drop(recorder);
    if (self && !m_disposed && m_hooks.onError)
        m_hooks.onError(failure);
}

QCoro::Task<> VoiceInputController::stop()
{
    if (m_state != VoiceState::recording || !m_recorder)
        co_return;
    if (m_elapsed < minimumTake) {
        co_await cancel();
        co_return;
    }
    QPointer<VoiceInputController> self(this);
    stopClock();
    std::shared_ptr<VoiceRecorder> recorder = std::move(m_recorder);
    m_recorder.reset();
    setState(VoiceState::uploading);

    std::exception_ptr failure;
    std::optional<QString> transcript;
    try {
        const std::optional<QByteArray> bytes = co_await recorder->stop();
        if (self && bytes && !bytes->isEmpty() && m_hooks.transcribe) {
            auto transcribing = m_hooks.transcribe(*bytes, QStringLiteral("voice.wav"));
            const Transcription result = co_await std::move(transcribing);
            transcript = result.text;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && !m_disposed) {
        if (failure) {
            if (m_hooks.onError)
                m_hooks.onError(failure);
        } else if (transcript && !transcript->isEmpty() && m_hooks.onTranscript) {
            m_hooks.onTranscript(*transcript);
        }
    }
    co_await drop(recorder);
    if (!self)
        co_return;
    setElapsed(std::chrono::milliseconds(0));
    setState(VoiceState::idle);
}

QCoro::Task<> VoiceInputController::cancel()
{
    if (m_state != VoiceState::recording)
        co_return;
    std::shared_ptr<VoiceRecorder> recorder = std::move(m_recorder);
    m_recorder.reset();
    stopClock();
    setElapsed(std::chrono::milliseconds(0));
    setState(VoiceState::idle);
    co_await drop(recorder);
}

void VoiceInputController::dispose()
{
    m_disposed = true;
    stopClock();
    if (std::shared_ptr<VoiceRecorder> recorder = std::move(m_recorder)) {
        m_recorder.reset();
        drop(recorder); // not waited for
    }
    if (m_state == VoiceState::recording)
        active().set(false);
}

TextFieldValue insertTranscript(const TextFieldValue &value, const QString &transcript)
{
    const QString text = transcript.trimmed();
    if (text.isEmpty())
        return value;
    const qsizetype length = value.text.size();
    qsizetype start = length;
    qsizetype end = length;
    if (value.selectionStart >= 0 && value.selectionEnd >= 0) {
        start = std::clamp<qsizetype>(std::min(value.selectionStart, value.selectionEnd), 0, length);
        end = std::clamp<qsizetype>(std::max(value.selectionStart, value.selectionEnd), 0, length);
    }
    const QString before = value.text.left(start);
    const QString after = value.text.mid(end);

    static const QRegularExpression endsWithSpace(QStringLiteral("\\s$"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression startsWithWord(QStringLiteral("^[\\p{L}\\p{N}]"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    const QString spaceBefore = !before.isEmpty() && !endsWithSpace.match(before).hasMatch() ? QStringLiteral(" ") : QString();
    const QString spaceAfter = startsWithWord.match(after).hasMatch() ? QStringLiteral(" ") : QString();

    TextFieldValue out;
    out.text = before + spaceBefore + text + spaceAfter + after;
    const int caret = int(before.size() + spaceBefore.size() + text.size());
    out.selectionStart = caret;
    out.selectionEnd = caret;
    return out;
}

bool voiceEscape(const QKeyEvent &event, VoiceInputController &controller)
{
    if (event.type() != QEvent::KeyPress || event.key() != Qt::Key_Escape || event.isAutoRepeat())
        return false;
    if (controller.state() != VoiceState::recording)
        return false;
    controller.cancel();
    return true;
}

QString formatRecordingTime(std::chrono::microseconds duration)
{
    const qint64 seconds = std::clamp<qint64>(std::chrono::duration_cast<std::chrono::seconds>(duration).count(), 0, 5999);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace lumaroq
