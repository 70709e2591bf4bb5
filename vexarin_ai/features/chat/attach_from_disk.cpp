#include "vexarin_ai/features/chat/attach_from_disk.h"

#include "vexarin_ai/api/attachment_rules.h"
#include "vexarin_ai/features/chat/chat_controller.h"

#include <QFile>
#include <QFileInfo>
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

struct DiskRead {
    QString failure;                       // the size or the content could not be read
    std::optional<AttachmentProblem> problem;
    QByteArray bytes;
};

// Off the UI thread. The descriptor is opened without blocking and checked to be a regular file
// before anything is read, so a pipe or device under an image's name never stalls the read.
DiskRead readBounded(const DiskFile &file)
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
    out.problem = AttachmentRules::check(file.name, qint64(st.st_size));
    if (out.problem) {
        ::close(fd);
        return out;
    }
    const qint64 limit = AttachmentRules::maxBytes + 1;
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
    if (done > AttachmentRules::maxBytes) {
        out.problem = AttachmentProblem::tooLarge;
        out.bytes.clear();
    }
    return out;
}

} // namespace

QCoro::Task<> attachFromDisk(ChatController *chat, QList<DiskFile> files)
{
    QPointer<ChatController> guard(chat);
    for (const DiskFile &file : files) {
        QFuture<DiskRead> reading = QtConcurrent::run(readBounded, file);
        DiskRead read = co_await reading;
        if (!guard || guard->disposed())
            co_return;
        if (!read.failure.isEmpty())
            throw std::runtime_error(read.failure.toStdString());
        if (read.problem) {
            guard->attachRejected(file.name, *read.problem);
            continue;
        }
        guard->attach(file.name, std::move(read.bytes)); // not waited for: the uploads run side by side
    }
}

QCoro::Task<> attachDropped(ChatController *chat, QStringList paths)
{
    QList<DiskFile> files;
    for (const QString &path : paths)
        files.append({QFileInfo(path).fileName(), path});
    co_await attachFromDisk(chat, std::move(files));
}

QString pastedImageName(const QTime &time)
{
    return QStringLiteral("pasted-image-") + time.toString(QStringLiteral("HHmmss")) + QStringLiteral(".png");
}

} // namespace lumaroq
