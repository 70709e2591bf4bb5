#pragma once

#include "vexarin_ai/features/chat/composer/voice_input_controller.h"

#include "platform/audio_recorder/audio_recorder.h"

#include <memory>
#include <optional>

namespace lumaroq {

// A take's recorder over the platform's: WAV, 16 kHz, mono, into a new file of a folder private to
// the user ("vexarin-ai-voice" in the temporary folder, see privateTempFolder), deleted by discard().
class RecordVoiceRecorder : public VoiceRecorder {
public:
    // Over a new platform recorder.
    RecordVoiceRecorder();
    explicit RecordVoiceRecorder(std::unique_ptr<AudioRecorder> platform);

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start() override;
    QCoro::Task<std::optional<QByteArray>> stop() override;
    QCoro::Task<> discard() override;
    QCoro::Task<> dispose() override;

    // The take's file; none until start().
    const std::optional<QString> &path() const { return m_path; }

    static QString folder();

private:
    std::unique_ptr<AudioRecorder> m_platform;
    std::optional<QString> m_path;
};

} // namespace lumaroq
