#include "platform/text_to_speech/text_to_speech.h"

#include <QObject>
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

SpeechEngine::State stateOf(QTextToSpeech::State state)
{
    switch (state) {
    case QTextToSpeech::Ready: return SpeechEngine::State::ready;
    case QTextToSpeech::Speaking: return SpeechEngine::State::speaking;
    case QTextToSpeech::Paused: return SpeechEngine::State::paused;
    case QTextToSpeech::Error: return SpeechEngine::State::error;
    }
    return SpeechEngine::State::error;
}

class QtSpeechEngine : public SpeechEngine {
public:
    explicit QtSpeechEngine(const QString &name) : m_engine(name)
    {
        QObject::connect(&m_engine, &QTextToSpeech::stateChanged, &m_engine, [this](QTextToSpeech::State state) {
            if (m_listener)
                m_listener(stateOf(state));
        });
    }

    // The engine may report a last change while it goes down; nobody hears it.
    ~QtSpeechEngine() override { m_engine.disconnect(); }

    State state() const override { return stateOf(m_engine.state()); }
    QString errorString() const override { return m_engine.errorString(); }
    void say(const QString &text) override { m_engine.say(text); }
    void stop() override { m_engine.stop(); }
    void onStateChanged(std::function<void(State)> listener) override { m_listener = std::move(listener); }

private:
    QTextToSpeech m_engine;
    std::function<void(State)> m_listener;
};

} // namespace

std::unique_ptr<SpeechEngine> createQtSpeechEngine()
{
    // Asked by name: left to choose, Qt may take flite, which crashes.
    const QString name = engineName();
    if (!QTextToSpeech::availableEngines().contains(name))
        throw std::runtime_error("the speech engine \"" + name.toStdString() + "\" is not installed");
    return std::make_unique<QtSpeechEngine>(name);
}

} // namespace lumaroq
