#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace lumaroq {

// How a take is recorded. Only PCM in a WAV file is written, so the bit rate follows from the rest
// (16 kHz × 16 bit × 1 channel); it is kept for the callers that state it.
struct AudioRecordConfig {
    int sampleRate = 16000;
    int channels = 1;
    int bitRate = 128000;
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
};

// The platform's microphone recorder, writing 16-bit PCM WAV files. One take at a time.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    // Qt has no permission query: access counts as granted when a default input device exists.
    virtual bool hasPermission() = 0;
    // Starts recording from the default input device into a new file at path. Throws
    // std::runtime_error when there is no device, the format is refused or the file cannot be made.
    virtual void start(const QString &path, const AudioRecordConfig &config) = 0;
    // Ends the take and completes its file; the path written, or none when nothing was recording.
    virtual std::optional<QString> stop() = 0;
    virtual bool isRecording() const = 0;
    // Ends the take without completing its file (the caller deletes it).
    virtual void cancel() = 0;
    // Releases the device.
    virtual void dispose() = 0;
};

// The recorder over QAudioSource in pull mode.
std::unique_ptr<AudioRecorder> createAudioRecorder();

} // namespace lumaroq
