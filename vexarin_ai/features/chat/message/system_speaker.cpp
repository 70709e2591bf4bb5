#include "vexarin_ai/features/chat/message/system_speaker.h"

#include <QTextToSpeech>

#include <stdexcept>

namespace lumaroq {

namespace {

QString engineName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("sapi");
#else
    return QStringLiteral("speechd");
#endif
}

std::unique_ptr<QTextToSpeech> platformEngine()
{
    // Asked by name: left to choose, Qt may take flite, which crashes.
    const QString name = engineName();
    if (!QTextToSpeech::availableEngines().contains(name))
        throw std::runtime_error("the speech engine \"" + name.toStdString() + "\" is not installed");
    return std::make_unique<QTextToSpeech>(name);
}

std::runtime_error engineFailure(const QTextToSpeech &engine)
{
    const QString text = engine.errorString();
    return std::runtime_error(text.isEmpty() ? std::string("the speech engine failed") : text.toStdString());
}

} // namespace

SystemSpeaker::SystemSpeaker(SystemSpeakerOptions options)
    : m_options(std::move(options))
{
    if (!m_options.makeEngine)
        m_options.makeEngine = platformEngine;
}

SystemSpeaker::~SystemSpeaker() = default;

QTextToSpeech &SystemSpeaker::engine()
{
    if (m_engine)
        return *m_engine;
    std::unique_ptr<QTextToSpeech> made = m_options.makeEngine();
    if (!made)
        throw std::runtime_error("the speech engine could not be made");
    if (made->state() == QTextToSpeech::Error)
        throw engineFailure(*made);
    QTextToSpeech *engine = made.get();
    QObject::connect(engine, &QTextToSpeech::stateChanged, engine, [this, engine](QTextToSpeech::State state) {
        if (state == QTextToSpeech::Speaking) {
            m_heardSpeaking = true;
        } else if (state == QTextToSpeech::Error) {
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
    QTextToSpeech &tts = engine();
    endUtterance(); // the engine drops what it was saying for the new text
    const auto utterance = VexarinSharedFuture<void>::pending();
    m_utterance = utterance;
    tts.say(text);
    if (tts.state() == QTextToSpeech::Error && !utterance.isDone())
        std::exchange(m_utterance, {}).fail(std::make_exception_ptr(engineFailure(tts)));
    co_await utterance;
}

QCoro::Task<> SystemSpeaker::stop()
{
    QTextToSpeech &tts = engine();
    tts.stop();
    endUtterance();
    co_return;
}

} // namespace lumaroq
