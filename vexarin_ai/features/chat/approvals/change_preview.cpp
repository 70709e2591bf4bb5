#include "vexarin_ai/features/chat/approvals/change_preview.h"

#include "vexarin_ai/bridge/local_files/workspace_guard.h"
#include "vexarin_ai/l10n/app_strings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cstring>
#include <stdexcept>
#include <variant>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumaroq {

namespace {

// The file at a resolved path: absent, present but not readable as text, or its text.
struct Current {
    enum Kind { absent, unreadable, text } kind = absent;
    QString content;
};

// Reads the whole file as UTF-8 text, as the local files server reads a file it edits (a leading
// byte-order mark is not part of the text). Blocking: runs on a worker thread.
Current readCurrent(const QString &path)
{
    QByteArray bytes;
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        throw std::runtime_error("The file could not be examined.");
    }
    if (!S_ISREG(st.st_mode) || st.st_size > changePreviewMaxBytes)
        return {Current::unreadable, {}};
    // Non-blocking, and checked again once open, so that a file swapped for a pipe cannot stall us.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {Current::unreadable, {}};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {Current::unreadable, {}};
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return {Current::unreadable, {}};
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > changePreviewMaxBytes) {
            ::close(fd);
            return {Current::unreadable, {}};
        }
    }
    ::close(fd);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile() || info.size() > changePreviewMaxBytes)
        return {Current::unreadable, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Current::unreadable, {}};
    bytes = file.read(changePreviewMaxBytes + 1);
    if (bytes.size() > changePreviewMaxBytes)
        return {Current::unreadable, {}};
#endif
    if (std::memchr(bytes.constData(), 0, static_cast<size_t>(bytes.size())))
        return {Current::unreadable, {}};
    static const QByteArray bom("\xEF\xBB\xBF");
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder.decode(QByteArrayView(bytes).sliced(bytes.startsWith(bom) ? bom.size() : 0));
    if (decoder.hasError())
        return {Current::unreadable, {}};
    return {Current::text, content};
}

} // namespace

QString changeNoteText(const AppStrings &strings, ChangeNote note)
{
    switch (note) {
    case ChangeNote::otherDevice:
        return strings.localOtherDevice();
    case ChangeNote::outside:
        return strings.localOutside();
    case ChangeNote::unreadable:
        return strings.localUnreadable();
    case ChangeNote::missing:
        return strings.localMissing();
    case ChangeNote::editFails:
        break;
    }
    return strings.localEditFails();
}

bool changeNoteIsError(ChangeNote note)
{
    return note == ChangeNote::outside || note == ChangeNote::missing || note == ChangeNote::editFails;
}

QString toolArgument(const Json &arguments, const char *name)
{
    if (!arguments.is_object())
        return {};
    const auto it = arguments.find(name);
    if (it == arguments.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

QCoro::Task<ChangePreview> loadChangePreview(QString tool, Json arguments, QStringList workspaces)
{
    const QString path = toolArgument(arguments, "path");
    const QString content = toolArgument(arguments, "content");
    const QString oldText = toolArgument(arguments, "old_text");
    const QString newText = toolArgument(arguments, "new_text");
    const bool write = tool == QLatin1String("write_file");
    QList<DiffLine> requested = write ? unifiedDiff(QString(), content) : unifiedDiff(oldText, newText);

    if (workspaces.isEmpty())
        co_return ChangePreview {.path = path, .lines = requested, .note = ChangeNote::otherDevice};

    QString resolved;
    try {
        const WorkspaceGuard guard(workspaces);
        resolved = co_await guard.resolve(path);
    } catch (const PathRefused &) {
        co_return ChangePreview {.path = path, .lines = requested, .note = ChangeNote::outside};
    }

    QFuture<Current> reading = QtConcurrent::run([resolved] { return readCurrent(resolved); });
    const Current current = co_await reading;
    switch (current.kind) {
    case Current::absent:
        if (write)
            co_return ChangePreview {.path = resolved, .lines = requested, .newFile = true};
        co_return ChangePreview {.path = resolved, .lines = requested, .note = ChangeNote::missing};
    case Current::unreadable:
        co_return ChangePreview {.path = resolved, .lines = requested, .note = ChangeNote::unreadable};
    case Current::text:
        break;
    }
    if (write)
        co_return ChangePreview {.path = resolved, .lines = unifiedDiff(current.content, content)};
    const EditOutcome edit = applyExactEdit(current.content, oldText, newText);
    if (!edit.text)
        co_return ChangePreview {.path = resolved, .lines = requested, .note = ChangeNote::editFails};
    co_return ChangePreview {.path = resolved, .lines = unifiedDiff(current.content, *edit.text)};
}

} // namespace lumaroq
