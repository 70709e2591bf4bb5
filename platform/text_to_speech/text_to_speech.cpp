#include "platform/text_to_speech/text_to_speech.h"

#include "platform/late_library/late_library.h"

#include <stdexcept>

namespace lumaroq {

LateLibrary<TextToSpeechLibrary> &textToSpeechLibrary()
{
    static LateLibrary<TextToSpeechLibrary> library(QStringLiteral("text_to_speech"));
    return library;
}

std::unique_ptr<SpeechEngine> createSpeechEngine()
{
    TextToSpeechLibrary *library = textToSpeechLibrary().instance();
    if (!library)
        throw std::runtime_error("the speech engine's library is not installed");
    return library->createEngine();
}

} // namespace lumaroq
