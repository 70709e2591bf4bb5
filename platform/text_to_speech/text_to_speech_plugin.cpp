// The library text_to_speech: the speech engine over Qt TextToSpeech, which the program loads at the first reading
// aloud.
#include "platform/text_to_speech/text_to_speech.h"

#include <QObject>

namespace lumaroq {

class TextToSpeechPlugin : public QObject, public TextToSpeechLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumaroqTextToSpeechLibrary_iid)
    Q_INTERFACES(lumaroq::TextToSpeechLibrary)
public:
    std::unique_ptr<SpeechEngine> createEngine() override { return createQtSpeechEngine(); }
};

} // namespace lumaroq

#include "text_to_speech_plugin.moc"
