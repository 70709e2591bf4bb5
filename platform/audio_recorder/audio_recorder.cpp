#include "platform/audio_recorder/audio_recorder.h"

#include "platform/late_library/late_library.h"

#include <stdexcept>

namespace lumaroq {

namespace {

// Where the recorder's library is missing, voice input is unavailable as it is without a device, but says why.
class MissingRecorder : public AudioRecorder {
public:
    bool hasPermission() override { throw missing(); }
    void start(const QString &, const AudioRecordConfig &) override { throw missing(); }
    std::optional<QString> stop() override { return std::nullopt; }
    bool isRecording() const override { return false; }
    void cancel() override {}
    void dispose() override {}

private:
    static std::runtime_error missing() { return std::runtime_error("the audio recorder's library is not installed"); }
};

} // namespace

LateLibrary<AudioRecorderLibrary> &audioRecorderLibrary()
{
    static LateLibrary<AudioRecorderLibrary> library(QStringLiteral("audio_recorder"));
    return library;
}

std::unique_ptr<AudioRecorder> createAudioRecorder()
{
    if (AudioRecorderLibrary *library = audioRecorderLibrary().instance())
        return library->createRecorder();
    return std::make_unique<MissingRecorder>();
}

} // namespace lumaroq
