#include "vexarin_ai/bridge/local_files/confined_folder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumaroq {

namespace {

#ifdef O_PATH
constexpr int walkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int walkFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileFailure linkAppeared(const QString &path)
{
    return FileFailure(QStringLiteral("The path changed after it was checked (a link appeared in it); nothing was done"),
                       path);
}

ConfinedFolder::Kind kindFromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return ConfinedFolder::Kind::folder;
    if (S_ISREG(mode))
        return ConfinedFolder::Kind::file;
    if (S_ISLNK(mode))
        return ConfinedFolder::Kind::link;
    return ConfinedFolder::Kind::other;
}

// Opens one folder below dir without following a link: the handle, or -1 with errno set.
int openBelow(int dir, const char *name)
{
    int fd;
    do {
        fd = ::openat(dir, name, walkFlags);
    } while (fd < 0 && errno == EINTR);
    // A handle on a link itself is no folder to work in.
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))) {
        ::close(fd);
        errno = ENOTDIR;
        return -1;
    }
    return fd;
}

} // namespace

FileFailure::FileFailure(QString message, QString path, QString reason)
    : m_message(std::move(message))
    , m_path(std::move(path))
    , m_reason(std::move(reason))
    , m_utf8(text().toStdString())
{
}

FileFailure FileFailure::fromErrno(QString message, QString path)
{
    return FileFailure(std::move(message), std::move(path), systemReason(errno));
}

QString FileFailure::text() const
{
    QString result = m_message;
    if (!m_path.isEmpty())
        result += QStringLiteral(" (") + m_path + u')';
    if (!m_reason.isEmpty())
        result += QStringLiteral(": ") + m_reason;
    return result;
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<ConfinedFolder> ConfinedFolder::open(const QString &path, bool createMissing)
{
    UniqueFd current(::open("/", walkFlags));
    if (!current.valid())
        throw FileFailure::fromErrno(QStringLiteral("Could not open the folder"), path);
    const QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const QByteArray raw = QFile::encodeName(name);
        int fd = openBelow(current.get(), raw.constData());
        if (fd < 0 && errno == ENOENT && createMissing) {
            if (::mkdirat(current.get(), raw.constData(), 0777) != 0 && errno != EEXIST)
                throw FileFailure::fromErrno(QStringLiteral("Could not create the folder"), path);
            fd = openBelow(current.get(), raw.constData());
        }
        if (fd < 0) {
            const int error = errno;
            struct stat st;
            if (::fstatat(current.get(), raw.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                throw linkAppeared(path);
            if (error == ENOENT || error == ENOTDIR)
                return std::nullopt;
            throw FileFailure(QStringLiteral("Could not open the folder"), path, systemReason(error));
        }
        current = UniqueFd(fd);
    }
    return ConfinedFolder(std::move(current), path);
}

std::optional<ConfinedFolder> ConfinedFolder::child(const QByteArray &name, const QString &path) const
{
    const int fd = openBelow(m_fd.get(), name.constData());
    if (fd < 0)
        return std::nullopt;
    return ConfinedFolder(UniqueFd(fd), path);
}

std::vector<ConfinedFolder::Entry> ConfinedFolder::entries(bool withKinds) const
{
    // A handle opened for walking cannot be read; open the folder itself for the listing.
    const int fd = ::openat(m_fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileFailure::fromErrno(QStringLiteral("Could not list the folder"), m_path);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        throw FileFailure::fromErrno(QStringLiteral("Could not list the folder"), m_path);
    }
    std::vector<Entry> result;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        Entry e;
        e.rawName = QByteArray(entry->d_name);
        e.name = QFile::decodeName(e.rawName);
        switch (entry->d_type) {
        case DT_DIR:
            e.kind = Kind::folder;
            break;
        case DT_REG:
            e.kind = Kind::file;
            break;
        case DT_LNK:
            e.kind = Kind::link;
            break;
        case DT_UNKNOWN:
            e.kind = withKinds ? kindOf(e.rawName) : Kind::other;
            break;
        default:
            e.kind = Kind::other;
        }
        result.push_back(std::move(e));
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throw FileFailure(QStringLiteral("Could not list the folder"), m_path, systemReason(error));
    return result;
}

ConfinedFolder::Kind ConfinedFolder::kindOf(const QByteArray &name) const
{
    struct stat st;
    if (::fstatat(m_fd.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::none : Kind::other;
    return kindFromMode(st.st_mode);
}

std::optional<qint64> ConfinedFolder::sizeOf(const QByteArray &name) const
{
    struct stat st;
    if (::fstatat(m_fd.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return static_cast<qint64>(st.st_size);
}

UniqueFd ConfinedFolder::openFile(const QByteArray &name, const QString &path) const
{
    // Not blocking, so that a named pipe put in the file's place cannot hang the read.
    int fd;
    do {
        fd = ::openat(m_fd.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        if (errno == ELOOP)
            throw linkAppeared(path);
        throw FileFailure::fromErrno(QStringLiteral("Could not open the file"), path);
    }
    UniqueFd file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw FileFailure::fromErrno(QStringLiteral("Could not open the file"), path);
    if (!S_ISREG(st.st_mode))
        return {};
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
}

void ConfinedFolder::replaceFile(const QByteArray &name, const QByteArray &bytes, const QString &path) const
{
    struct stat old;
    const bool present = ::fstatat(m_fd.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (present && S_ISLNK(old.st_mode))
        throw linkAppeared(path);
    const bool existed = present && S_ISREG(old.st_mode);

    QByteArray temporary;
    UniqueFd file;
    for (int attempt = 0; attempt < 8 && !file.valid(); ++attempt) {
        temporary = ".lumaroq-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        file = UniqueFd(::openat(m_fd.get(), temporary.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST)
            break;
    }
    if (!file.valid())
        throw FileFailure::fromErrno(QStringLiteral("Could not write the file"), path);

    auto fail = [&](const QString &message) {
        const FileFailure failure = FileFailure::fromErrno(message, path);
        ::unlinkat(m_fd.get(), temporary.constData(), 0);
        return failure;
    };
    if (existed && ::fchmod(file.get(), old.st_mode & 07777) != 0)
        throw fail(QStringLiteral("Could not write the file"));
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw fail(QStringLiteral("Could not write the file"));
        done += n;
    }
    if (::fsync(file.get()) != 0)
        throw fail(QStringLiteral("Could not write the file"));
    file = UniqueFd();
    if (::renameat(m_fd.get(), temporary.constData(), m_fd.get(), name.constData()) != 0)
        throw fail(QStringLiteral("Could not replace the file"));
    // Makes the rename itself durable; a folder that cannot be synced changes nothing for the user.
    UniqueFd folder(::openat(m_fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
}

QByteArray readUpTo(int fd, qint64 limit, const QString &path)
{
    QByteArray bytes;
    bytes.resize(limit);
    qint64 done = 0;
    while (done < limit) {
        const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(limit - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileFailure::fromErrno(QStringLiteral("Could not read the file"), path);
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace lumaroq
