#include "vexarin_ai/features/chat/message/read_aloud_controller.h"

#include "vexarin_ai/features/chat/message/speakable_text.h"
#include "vexarin_ai/features/chat/message/system_speaker.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

Q_LOGGING_CATEGORY(lcReadAloud, "lumaroq.chat.readaloud")

namespace lumaroq {

namespace {

ReadAloudController *sharedInstance = nullptr;

} // namespace

ReadAloudController::ReadAloudController(QObject *parent)
    : ReadAloudController(std::make_unique<SystemSpeaker>(), parent)
{
}

ReadAloudController::ReadAloudController(std::unique_ptr<Speaker> speaker, QObject *parent)
    : QObject(parent)
    , m_speaker(std::move(speaker))
{
}

ReadAloudController::~ReadAloudController()
{
    if (sharedInstance == this)
        sharedInstance = nullptr;
}

ReadAloudController &ReadAloudController::shared()
{
    if (!sharedInstance) {
        QCoreApplication *app = QCoreApplication::instance();
        sharedInstance = new ReadAloudController(app);
        if (app) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, sharedInstance,
                             [] { delete sharedInstance; });
        }
    }
    return *sharedInstance;
}

QCoro::Task<> ReadAloudController::guarded(std::function<QCoro::Task<>()> operation)
{
    try {
        auto running = operation();
        co_await std::move(running);
    } catch (const std::exception &e) {
        qCDebug(lcReadAloud).noquote() << QStringLiteral("read aloud: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qCDebug(lcReadAloud).noquote() << QStringLiteral("read aloud: unknown failure");
    }
}

QCoro::Task<> ReadAloudController::toggle(QString messageId, QString markdown)
{
    if (m_speakingId == messageId) {
        auto stopping = stop();
        co_await std::move(stopping);
        co_return;
    }
    const QString text = speakableText(markdown);
    if (text.isEmpty())
        co_return;
    QPointer<ReadAloudController> self(this);
    Speaker *speaker = m_speaker.get();
    const quint64 generation = ++m_generation;
    if (m_speakingId) {
        auto stopping = guarded([speaker] { return speaker->stop(); });
        co_await std::move(stopping);
        // A stop or another answer while the first one was being silenced has the last word.
        if (!self || m_generation != generation)
            co_return;
    }
    m_speakingId = messageId;
    emit changed();
    auto speaking = guarded([speaker, text] { return speaker->speak(text); });
    co_await std::move(speaking);
    if (!self)
        co_return;
    if (m_generation == generation && m_speakingId == messageId) {
        m_speakingId.reset();
        emit changed();
    }
}

QCoro::Task<> ReadAloudController::stop()
{
    if (!m_speakingId)
        co_return;
    ++m_generation;
    m_speakingId.reset();
    emit changed();
    Speaker *speaker = m_speaker.get();
    auto stopping = guarded([speaker] { return speaker->stop(); });
    co_await std::move(stopping);
}

QCoro::Task<> ReadAloudController::stopFor(QStringList messageIds)
{
    if (!m_speakingId || !messageIds.contains(*m_speakingId))
        co_return;
    auto stopping = stop();
    co_await std::move(stopping);
}

} // namespace lumaroq
