#include "vexarin_ai/features/chat/message/system_speaker.h"

#include <stdexcept>

namespace lumaroq {

namespace {

std::runtime_error engineFailure(const SpeechEngine &engine)
{
    const QString text = engine.errorString();
    return std::runtime_error(text.isEmpty() ? std::string("the speech engine failed") : text.toStdString());
}

} // namespace

SystemSpeaker::SystemSpeaker(SystemSpeakerOptions options)
    : m_options(std::move(options))
{
    if (!m_options.makeEngine)
        m_options.makeEngine = createSpeechEngine;
}

SystemSpeaker::~SystemSpeaker() = default;

SpeechEngine &SystemSpeaker::engine()
{
    if (m_engine)
        return *m_engine;
    std::unique_ptr<SpeechEngine> made = m_options.makeEngine();
    if (!made)
        throw std::runtime_error("the speech engine could not be made");
    if (made->state() == SpeechEngine::State::error)
        throw engineFailure(*made);
    SpeechEngine *engine = made.get();
    engine->onStateChanged([this, engine](SpeechEngine::State state) {
        if (state == SpeechEngine::State::speaking) {
            m_heardSpeaking = true;
        } else if (state == SpeechEngine::State::error) {
            m_heardSpeaking = false;
            std::exchange(m_utterance, {}).fail(std::make_exception_ptr(engineFailure(*engine)));
        } else if (m_heardSpeaking) {
            endUtterance();
        }
    });
    m_engine = std::move(made);
    return *m_engine;
}

void SystemSpeaker::endUtterance()
{
    m_heardSpeaking = false;
    std::exchange(m_utterance, {}).complete();
}

QCoro::Task<> SystemSpeaker::speak(QString text)
{
    SpeechEngine &tts = engine();
    endUtterance(); // the engine drops what it was saying for the new text
    const auto utterance = VexarinSharedFuture<void>::pending();
    m_utterance = utterance;
    tts.say(text);
    if (tts.state() == SpeechEngine::State::error && !utterance.isDone())
        std::exchange(m_utterance, {}).fail(std::make_exception_ptr(engineFailure(tts)));
    co_await utterance;
}

QCoro::Task<> SystemSpeaker::stop()
{
    SpeechEngine &tts = engine();
    tts.stop();
    endUtterance();
    co_return;
}

} // namespace lumaroq
