#include "runner/single_instance.h"

#include "runner/instance_name.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace lumaroq {
namespace {

constexpr char acceptedReply[] = "ok\n";
// How long either end waits for the other once connected.
constexpr int exchangeTimeoutMs = 5000;

bool peerIsSameUser(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && size == sizeof credentials && credentials.uid == ::geteuid();
}

// A connected socket, or -1.
int connectTo(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The running instance's answer, read until it closes or the reply is complete.
QByteArray readReply(int fd)
{
    QByteArray reply;
    char buffer[16];
    while (reply.size() < qsizetype(sizeof acceptedReply) && !reply.contains('\n')) {
        pollfd waiting {fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, exchangeTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.append(buffer, n);
    }
    return reply;
}

} // namespace

SingleInstance::Paths SingleInstance::pathsFor(const QString &executable, const QString &runtimeDirectory)
{
    const std::u16string name = BuildInstanceMutexName(
        std::u16string_view(reinterpret_cast<const char16_t *>(executable.utf16()), std::size_t(executable.size())));
    // The namespace part of the name means nothing in a file name.
    const QString base = QDir(runtimeDirectory).filePath(
        QString::fromUtf16(name.data() + 6, qsizetype(name.size()) - 6));
    return Paths {base + QStringLiteral(".lock"), base + QStringLiteral(".socket")};
}

QString SingleInstance::runtimeDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    const QString own = QDir::temp().filePath(QStringLiteral("lumaroq-%1").arg(::geteuid()));
    const QByteArray name = QFile::encodeName(own);
    ::mkdir(name.constData(), 0700);
    // Only a folder that this user owns and no one else may enter.
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 077) != 0)
        return {};
    return own;
}

bool SingleInstance::acceptsMessage(const QByteArray &message)
{
    if (message.size() >= maxMessageBytes || message.contains('\n') || message.contains('\0'))
        return false;
    return message == activateMessage || message.startsWith("vexarin-ai:");
}

SingleInstance::SingleInstance(Paths paths, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_lock(m_paths.lock)
{
    // A live instance keeps its lock however long it runs; only a lock whose process ended is stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::tryLock()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
}

SingleInstance::HandOver SingleInstance::handOver(const QByteArray &message, std::chrono::milliseconds patience,
                                                  std::chrono::milliseconds retryEvery)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int fd = connectTo(m_paths.socket);
        if (fd >= 0) {
            HandOver result = HandOver::Refused;
            // Never hand a link to another user's process.
            if (peerIsSameUser(fd) && writeAll(fd, message + '\n'))
                result = readReply(fd) == acceptedReply ? HandOver::Taken : HandOver::Refused;
            ::close(fd);
            return result;
        }
        if (tryLock())
            return HandOver::Free;
        if (std::chrono::steady_clock::now() >= deadline)
            return HandOver::Unanswered;
        std::this_thread::sleep_for(retryEvery);
    }
}

bool SingleInstance::listen()
{
    if (!m_lock.isLocked() || m_server)
        return m_server != nullptr;
    // Holding the lock, any socket there is a dead instance's.
    QLocalServer::removeServer(m_paths.socket);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_paths.socket)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            take(socket);
    });
    return true;
}

void SingleInstance::take(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(int(socket->socketDescriptor()))) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A peer that never finishes its message is dropped.
    QTimer::singleShot(exchangeTimeoutMs, socket, [socket] { socket->abort(); });
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
        received->append(socket->read(maxMessageBytes - received->size()));
        const qsizetype end = received->indexOf('\n');
        if (end < 0) {
            if (received->size() >= maxMessageBytes)
                socket->abort();
            return;
        }
        const QByteArray message = received->left(end);
        socket->disconnect(this);
        const bool accepted = acceptsMessage(message);
        socket->write(accepted ? acceptedReply : "no\n");
        socket->disconnectFromServer();
        if (accepted)
            deliver(message);
    });
}

void SingleInstance::deliver(const QByteArray &message)
{
    if (message != activateMessage) {
        const QString link = QString::fromUtf8(message);
        if (m_receiver)
            m_receiver(link);
        else
            m_pending.append(link);
    }
    emit activateRequested();
}

void SingleInstance::setLinkReceiver(std::function<void(const QString &link)> receiver)
{
    m_receiver = std::move(receiver);
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString &link : pending)
        if (m_receiver)
            m_receiver(link);
}

} // namespace lumaroq
