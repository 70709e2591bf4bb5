#pragma once

#include "vexarin_ai/features/chat/message/speaker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumaroq {

// Which answer is being read aloud: one at a time. Starting another answer stops the first, and
// toggling the same answer again stops it. A change notifier: the read-aloud buttons redraw on
// changed().
//
// Every start and every stop moves the generation on, so that the late end of an utterance that
// was stopped or replaced leaves the state of the newer one alone. A failing speaker never reaches
// the user: its failure goes to the debug log as "read aloud: " and its text, and the state goes on
// as if the operation had ended. Operations that resume after the controller was destroyed change
// nothing.
class ReadAloudController : public QObject {
    Q_OBJECT
public:
    // With a SystemSpeaker of its own.
    explicit ReadAloudController(QObject *parent = nullptr);
    ReadAloudController(std::unique_ptr<Speaker> speaker, QObject *parent = nullptr);
    ~ReadAloudController() override;

    // The one instance of the application, for chats that are given none: made on first use and
    // destroyed when the application is about to quit, so that the engine goes before the
    // application object does.
    static ReadAloudController &shared();

    // Starts reading the markdown's speakable text as this message, or stops when this message is
    // the one being read. Completes when the utterance it started has ended, at once when it only
    // stopped or had nothing to say (an answer of only code or images changes nothing).
    QCoro::Task<> toggle(QString messageId, QString markdown);
    // Silences any reading.
    QCoro::Task<> stop();
    // stop() when the message being read is one of these (a chat that goes away).
    QCoro::Task<> stopFor(QStringList messageIds);

    bool isSpeaking(const QString &messageId) const { return m_speakingId == messageId; }
    const std::optional<QString> &speakingId() const { return m_speakingId; }
    quint64 generation() const { return m_generation; }

signals:
    void changed();

private:
    // Runs one speaker operation and waits for it; a failure is only logged.
    static QCoro::Task<> guarded(std::function<QCoro::Task<>()> operation);

    std::unique_ptr<Speaker> m_speaker;
    std::optional<QString> m_speakingId;
    quint64 m_generation = 0;
};

} // namespace lumaroq
