#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace lumaroq {

// One instance of the program per user and executable path. The instance that holds the lock file
// listens on a local socket beside it; a later start hands it its deep link, or "activate", and
// ends. Both files live in the user's runtime directory, named after the instance name of the
// executable path.
//
// The receiving end takes a connection only from a process of the same user (the socket's peer
// credentials), reads at most maxMessageBytes, and accepts only a "vexarin-ai:" link or "activate":
// handed-over links can carry password-reset tokens. Links never reach a log.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxMessageBytes = 8192;
    static constexpr const char *activateMessage = "activate";

    struct Paths {
        QString lock;
        QString socket;
    };
    // The lock and socket paths for an executable inside a runtime directory.
    static Paths pathsFor(const QString &executable, const QString &runtimeDirectory);
    // $XDG_RUNTIME_DIR, else a folder of the user's own in the temporary directory (made mode 700).
    static QString runtimeDirectory();
    // Whether a message may be handed over: "activate" or a "vexarin-ai:" link, within the size limit.
    static bool acceptsMessage(const QByteArray &message);

    explicit SingleInstance(Paths paths, QObject *parent = nullptr);
    ~SingleInstance() override;

    const Paths &paths() const { return m_paths; }

    // Takes the lock without waiting; false while a live process holds it. A lock whose process has
    // ended is taken over.
    bool tryLock();
    bool isLocked() const { return m_lock.isLocked(); }
    // After a failed tryLock: whether another process holds the lock, rather than the lock file
    // being out of reach (a start that cannot lock runs as the first).
    bool lockHeldElsewhere() const { return m_lock.error() == QLockFile::LockFailedError; }

    enum class HandOver {
        Taken,      // the running instance took the message
        Refused,    // it answered, and refused it
        Unanswered, // it holds the lock but did not listen within the patience
        Free,       // nobody holds the lock any more: this process now does
    };
    // Hands the message to the instance that holds the lock, retrying while that instance holds the
    // lock but does not listen yet. Blocking; needs no application object.
    HandOver handOver(const QByteArray &message, std::chrono::milliseconds patience,
                      std::chrono::milliseconds retryEvery = std::chrono::milliseconds(100));

    // Starts listening for later starts; needs the lock and an event loop. A socket left by an ended
    // instance is removed first.
    bool listen();

    // Receives the links handed over; those that came before a receiver was set reach it now.
    void setLinkReceiver(std::function<void(const QString &link)> receiver);

signals:
    // A later start without a link, or with one: the window comes forward either way.
    void activateRequested();

private:
    void take(QLocalSocket *socket);
    void deliver(const QByteArray &message);

    Paths m_paths;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    QStringList m_pending;
    std::function<void(const QString &)> m_receiver;
};

} // namespace lumaroq
