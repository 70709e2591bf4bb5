#pragma once

#include <QString>
#include <QtPlugin>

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

// The side of the library audio_recorder in data/ that the program sees. The library holds the recorder over Qt
// Multimedia, which brings the sound server's client and its codecs: the program loads it at its first take.
class AudioRecorderLibrary {
public:
    virtual ~AudioRecorderLibrary() = default;
    virtual std::unique_ptr<AudioRecorder> createRecorder() = 0;
};

template<typename Interface>
class LateLibrary;
// The library audio_recorder beside the program, loaded at the first createAudioRecorder().
LateLibrary<AudioRecorderLibrary> &audioRecorderLibrary();

// The platform's recorder, from the library audio_recorder, which is loaded now at the first call. Without that
// library, a recorder that has no device: asking it for access or to start throws std::runtime_error.
std::unique_ptr<AudioRecorder> createAudioRecorder();

// The recorder over QAudioSource in pull mode; in the library only.
std::unique_ptr<AudioRecorder> createQtAudioRecorder();

} // namespace lumaroq

// The version goes up whenever the interface changes, so that a stale library is refused rather than misread.
#define LumaroqAudioRecorderLibrary_iid "org.lumaroq.AudioRecorderLibrary/1"
Q_DECLARE_INTERFACE(lumaroq::AudioRecorderLibrary, LumaroqAudioRecorderLibrary_iid)
