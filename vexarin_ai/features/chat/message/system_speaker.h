#pragma once

#include "vexarin_ai/features/chat/message/speaker.h"

#include "platform/text_to_speech/text_to_speech.h"
#include "vexarin_kit/api/vexarin_shared_future.h"

#include <functional>
#include <memory>

namespace lumaroq {

// What tests replace; each default is written beside it.
struct SystemSpeakerOptions {
    // Makes the engine; a null engine or a throw is a failed creation. Default: the platform's
    // engine from its library, loaded at the first creation (createSpeechEngine), failing when
    // either is not installed.
    std::function<std::unique_ptr<SpeechEngine>()> makeEngine;
};

// The platform's text-to-speech engine behind Speaker, with its default voice, language, rate,
// pitch and volume. The engine is made before the first speak or stop and kept for the speaker's
// life; a creation that failed is tried again at the next call. An utterance ends when the engine
// leaves its speaking state, when it reports an error (the speak then fails), when stop() is called
// or when the next speak() cuts it short. Destroying the speaker destroys the engine; an utterance
// still awaited then never completes.
class SystemSpeaker : public Speaker {
public:
    explicit SystemSpeaker(SystemSpeakerOptions options = {});
    ~SystemSpeaker() override;

    QCoro::Task<> speak(QString text) override;
    QCoro::Task<> stop() override;

    // The engine, made now when there is none yet; throws when it cannot be made.
    SpeechEngine &engine();

private:
    void endUtterance();

    SystemSpeakerOptions m_options;
    std::unique_ptr<SpeechEngine> m_engine;
    VexarinSharedFuture<void> m_utterance;
    bool m_heardSpeaking = false;
};

} // namespace lumaroq
