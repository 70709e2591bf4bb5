#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace lumaroq {

// The platform's speech engine with its default voice, language, rate, pitch and volume.
class SpeechEngine {
public:
    enum class State { ready, speaking, paused, error };

    virtual ~SpeechEngine() = default;

    virtual State state() const = 0;
    // Why the engine is in its error state; may be empty.
    virtual QString errorString() const = 0;
    // Drops what it was saying for the text.
    virtual void say(const QString &text) = 0;
    virtual void stop() = 0;
    // The one listener of its state, called on the event loop at every change; never after the engine has gone.
    virtual void onStateChanged(std::function<void(State)> listener) = 0;
};

// The side of the library text_to_speech in data/ that the program sees. The library holds the engine over Qt
// TextToSpeech: the program loads it at the first reading aloud.
class TextToSpeechLibrary {
public:
    virtual ~TextToSpeechLibrary() = default;
    // The platform's engine (speechd on Linux, never flite, which crashes). Throws std::runtime_error when it is
    // not installed.
    virtual std::unique_ptr<SpeechEngine> createEngine() = 0;
};

template<typename Interface>
class LateLibrary;
// The library text_to_speech beside the program, loaded at the first createSpeechEngine().
LateLibrary<TextToSpeechLibrary> &textToSpeechLibrary();

// The platform's engine, from the library text_to_speech, which is loaded now at the first call. Throws
// std::runtime_error when that library or the engine is not installed.
std::unique_ptr<SpeechEngine> createSpeechEngine();

// The engine over QTextToSpeech; in the library only.
std::unique_ptr<SpeechEngine> createQtSpeechEngine();

} // namespace lumaroq

// The version goes up whenever the interface changes, so that a stale library is refused rather than misread.
#define LumaroqTextToSpeechLibrary_iid "org.lumaroq.TextToSpeechLibrary/1"
Q_DECLARE_INTERFACE(lumaroq::TextToSpeechLibrary, LumaroqTextToSpeechLibrary_iid)
