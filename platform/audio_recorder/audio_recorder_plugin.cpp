// The library audio_recorder: the recorder over Qt Multimedia, which the program loads at its first take.
#include "platform/audio_recorder/audio_recorder.h"

#include <QObject>

namespace lumaroq {

class AudioRecorderPlugin : public QObject, public AudioRecorderLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumaroqAudioRecorderLibrary_iid)
    Q_INTERFACES(lumaroq::AudioRecorderLibrary)
public:
    std::unique_ptr<AudioRecorder> createRecorder() override { return createQtAudioRecorder(); }
};

} // namespace lumaroq

#include "audio_recorder_plugin.moc"
