#include "vexarin_ai/features/chat/composer/attach_from_disk.h"

#include "vexarin_ai/api/attachment_rules.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lumaroq {

namespace {

Q_LOGGING_CATEGORY(lcAttach, "lumaroq.chat.attach")

// A picked file is read whole so that its chip shows the picture even when it is refused as too
// large; beyond this it is not read at all, so that a huge file cannot exhaust the memory.
constexpr qint64 pickedReadLimit = 64LL * 1024 * 1024;

// How a file is read: a dropped or pasted file is checked by its size before anything is read, a
// picked one only after it was read.
enum class SizeCheck { beforeReading, afterReading };

struct DiskRead {
    QString failure;                       // the size or the content could not be read
    std::optional<AttachmentProblem> problem;
    QByteArray bytes;
};

// Off the UI thread. The descriptor is opened without blocking and checked to be a regular file
// before anything is read, so a pipe or device under an image's name never stalls the read.
DiskRead readBounded(const DiskFile &file, SizeCheck check)
{
    DiskRead out;
    const QByteArray native = QFile::encodeName(file.path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.failure = QStringLiteral("cannot open %1").arg(file.path);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.failure = QStringLiteral("%1 is not a regular file").arg(file.path);
        return out;
    }
    if (check == SizeCheck::beforeReading || qint64(st.st_size) > pickedReadLimit) {
        out.problem = AttachmentRules::check(file.name, qint64(st.st_size));
        if (out.problem) {
            ::close(fd);
            return out;
        }
    }
    const qint64 limit = (check == SizeCheck::beforeReading ? AttachmentRules::maxBytes : pickedReadLimit) + 1;
    out.bytes.resize(limit);
    qint64 done = 0;
    while (done < limit) {
        const ssize_t n = ::read(fd, out.bytes.data() + done, size_t(limit - done));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            ::close(fd);
            out.failure = QStringLiteral("cannot read %1").arg(file.path);
            return out;
        }
        if (n == 0)
            break;
        done += n;
    }
    ::close(fd);
    out.bytes.truncate(done);
    // A file that grew past what may be read after its size was taken.
    if (done >= limit) {
        out.problem = AttachmentProblem::tooLarge;
        out.bytes.clear();
    }
    return out;
}

QCoro::Task<> attachRead(ChatController *chat, QList<DiskFile> files, SizeCheck check)
{
    QPointer<ChatController> guard(chat);
    for (const DiskFile &file : files) {
        QFuture<DiskRead> reading = QtConcurrent::run(readBounded, file, check);
        DiskRead read = co_await reading;
        if (!guard || guard->disposed())
            co_return;
        if (!read.failure.isEmpty())
            throw std::runtime_error(read.failure.toStdString());
        if (read.problem) {
            guard->attachRejected(file.name, *read.problem);
            continue;
        }
        // Not waited for: the uploads run side by side. A picked file above the limit is refused
        // here, with its bytes, so that its chip shows the picture.
        guard->attach(file.name, std::move(read.bytes));
    }
}

QList<DiskFile> filesAt(const QStringList &paths)
{
    QList<DiskFile> files;
    for (const QString &path : paths)
        files.append({QFileInfo(path).fileName(), path});
    return files;
}

} // namespace

QCoro::Task<> attachFromDisk(ChatController *chat, QList<DiskFile> files)
{
    co_await attachRead(chat, std::move(files), SizeCheck::beforeReading);
}

QCoro::Task<> attachPicked(ChatController *chat, QStringList paths)
{
    co_await attachRead(chat, filesAt(paths), SizeCheck::afterReading);
}

QCoro::Task<> attachDropped(ChatController *chat, QStringList paths)
{
    co_await attachFromDisk(chat, filesAt(paths));
}

QCoro::Task<> attachDrop(ChatController *chat, QStringList paths)
{
    try {
        co_await attachDropped(chat, std::move(paths));
    } catch (const std::exception &e) {
        qCDebug(lcAttach) << "Attaching dropped files failed:" << e.what();
    }
}

QString pastedImageName(const QTime &time)
{
    return QStringLiteral("pasted-image-") + time.toString(QStringLiteral("HHmmss")) + QStringLiteral(".png");
}

} // namespace lumaroq
