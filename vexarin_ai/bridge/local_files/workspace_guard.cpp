#include "vexarin_ai/bridge/local_files/workspace_guard.h"

#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <variant>

#include <sys/stat.h>

namespace lumaroq {

namespace {

// The file system could not resolve a path (a dangling link, a loop, no permission).
struct ResolveFailure {
    QString message;
};

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString withSeparators(QString path, PathFlavour flavour)
{
    if (flavour == PathFlavour::windows)
        path.replace(u'/', u'\\');
    return path;
}

QString key(const QString &path, PathFlavour flavour)
{
    QString k = withSeparators(path, flavour);
    const QChar sep = WorkspaceGuard::separator(flavour);
    if (flavour == PathFlavour::windows)
        k = k.toLower();
    while (k.endsWith(sep))
        k.chop(1);
    return k;
}

bool startsWithDrive(const QString &p)
{
    return p.size() >= 2 && p[1] == u':' && p[0].unicode() < 128 && p[0].isLetter();
}

bool hasWindowsBadChar(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || QStringLiteral("<>\"|?*").contains(c))
            return true;
    }
    return false;
}

// A device name is reserved also when blanks or dots follow it, as Windows strips them.
bool isReservedName(const QString &segment)
{
    static const QRegularExpression reserved(
        QStringLiteral("^(?:con|prn|aux|nul|(?:com|lpt)[0-9\u00b9\u00b2\u00b3]|conin\\$|conout\\$)[ .]*(?:\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return reserved.match(segment).hasMatch();
}

QString normalizeWindows(const QString &path)
{
    const QString p = withSeparators(path.trimmed(), PathFlavour::windows);
    if (p.isEmpty())
        throw PathRefused(QStringLiteral("The path is empty."));
    if (p.startsWith(QStringLiteral("\\\\")))
        throw PathRefused(quoted(path)
                          + QStringLiteral(" is a network or device path; only folders on this PC inside the "
                                           "workspaces can be used."));
    if (p.startsWith(u'\\'))
        throw PathRefused(quoted(path) + QStringLiteral(" has no drive letter; use a full path such as C:\\folder\\file.txt."));
    if (!startsWithDrive(p))
        throw PathRefused(quoted(path) + QStringLiteral(" is not an absolute path."));
    if (p.size() == 2 || p[2] != u'\\')
        throw PathRefused(quoted(path)
                          + QStringLiteral(" is relative to the current folder of a drive; use a full path such as "
                                           "C:\\folder\\file.txt."));
    const QString rest = p.mid(3);
    if (rest.contains(u':'))
        throw PathRefused(quoted(path) + QStringLiteral(" contains ") + quoted(QStringLiteral(":"))
                          + QStringLiteral(" (alternate data streams are not allowed)."));
    if (hasWindowsBadChar(rest))
        throw PathRefused(quoted(path) + QStringLiteral(" contains characters Windows does not allow in file names."));
    QStringList kept;
    for (const QString &segment : rest.split(u'\\')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == QStringLiteral("..")) {
            if (kept.isEmpty())
                throw PathRefused(quoted(path) + QStringLiteral(" goes above the drive root."));
            kept.removeLast();
            continue;
        }
        if (isReservedName(segment))
            throw PathRefused(quoted(path) + QStringLiteral(": ") + quoted(segment)
                              + QStringLiteral(" is a reserved device name on Windows."));
        if (segment.endsWith(u'.') || segment.endsWith(u' '))
            throw PathRefused(quoted(path) + QStringLiteral(": ") + quoted(segment)
                              + QStringLiteral(" ends with a dot or a space, which Windows drops; use the real name."));
        kept.append(segment);
    }
    return p.left(2).toUpper() + u'\\' + kept.join(u'\\');
}

QString normalizePosix(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        throw PathRefused(QStringLiteral("The path is empty."));
    if (!p.startsWith(u'/'))
        throw PathRefused(quoted(path) + QStringLiteral(" is not an absolute path."));
    // The system would cut the name at a zero character and reach another file.
    if (p.contains(QChar(u'\0')))
        throw PathRefused(quoted(path) + QStringLiteral(" contains a zero character, which file names cannot hold."));
    QStringList kept;
    for (const QString &segment : p.split(u'/')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == QStringLiteral("..")) {
            if (kept.isEmpty())
                throw PathRefused(quoted(path) + QStringLiteral(" goes above the root folder."));
            kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    return u'/' + kept.join(u'/');
}

// Whether anything, a dangling link included, is at the path.
bool existsNoFollow(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isFolder(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString realPath(const QString &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer))
        throw ResolveFailure {QString::fromLocal8Bit(std::strerror(errno))};
    return QFile::decodeName(buffer);
}

} // namespace

PathFlavour nativePathFlavour()
{
#ifdef Q_OS_WIN
    return PathFlavour::windows;
#else
    return PathFlavour::posix;
#endif
}

PathRefused::PathRefused(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toStdString())
{
}

WorkspaceGuard::WorkspaceGuard(QStringList workspaces, PathFlavour flavour)
    : m_workspaces(std::move(workspaces))
    , m_flavour(flavour)
{
}

QChar WorkspaceGuard::separator(PathFlavour flavour)
{
    return flavour == PathFlavour::windows ? QChar(u'\\') : QChar(u'/');
}

QString WorkspaceGuard::normalize(const QString &path, PathFlavour flavour)
{
    return flavour == PathFlavour::windows ? normalizeWindows(path) : normalizePosix(path);
}

bool WorkspaceGuard::isInside(const QString &path, const QString &root, PathFlavour flavour)
{
    const QString p = key(path, flavour);
    const QString r = key(root, flavour);
    return p == r || p.startsWith(r + separator(flavour));
}

QString WorkspaceGuard::tidyWindowsFinalPath(QString real, const QString &path)
{
    if (real.startsWith(QStringLiteral("\\\\?\\UNC\\")) || real.startsWith(QStringLiteral("\\\\.\\")))
        throw PathRefused(quoted(path) + QStringLiteral(" leads to a network or device path, which is not allowed."));
    if (real.startsWith(QStringLiteral("\\\\?\\")))
        real.remove(0, 4);
    if (real.startsWith(QStringLiteral("\\\\")))
        throw PathRefused(quoted(path) + QStringLiteral(" leads to a network path, which is not allowed."));
    while (real.size() > 3 && real.endsWith(u'\\'))
        real.chop(1);
    return real;
}

QString WorkspaceGuard::canonical(const QString &normalised) const
{
    const QChar sep = separator(m_flavour);
    const qsizetype rootLength = m_flavour == PathFlavour::windows ? 3 : 1;
    QString existing = normalised;
    QStringList missing;
    while (!existsNoFollow(existing)) {
        const qsizetype cut = existing.lastIndexOf(sep);
        if (cut < rootLength) {
            if (existing.size() > rootLength) {
                missing.prepend(existing.mid(rootLength));
                existing.truncate(rootLength);
            }
            break;
        }
        missing.prepend(existing.mid(cut + 1));
        existing.truncate(cut);
    }
    QString real = realPath(existing);
    if (m_flavour == PathFlavour::windows) {
        real = tidyWindowsFinalPath(withSeparators(real, m_flavour), normalised);
    } else {
        while (real.size() > 1 && real.endsWith(sep))
            real.chop(1);
    }
    if (missing.isEmpty())
        return real;
    return real + (real.endsWith(sep) ? QString() : QString(sep)) + missing.join(sep);
}

QList<WorkspaceGuard::Root> WorkspaceGuard::usableRoots() const
{
    QList<Root> roots;
    QStringList keys;
    for (const QString &stored : m_workspaces) {
        try {
            const QString written = normalize(stored, m_flavour);
            if (!isFolder(written))
                continue;
            const QString real = canonical(written);
            const QString k = key(real, m_flavour);
            if (keys.contains(k))
                continue;
            keys.append(k);
            roots.append({written, real});
        } catch (const PathRefused &) {
        } catch (const ResolveFailure &) {
        }
    }
    return roots;
}

QStringList WorkspaceGuard::canonicalRootsNow() const
{
    QStringList result;
    for (const Root &root : usableRoots())
        result.append(root.canonical);
    return result;
}

QString WorkspaceGuard::resolveNow(const QString &path) const
{
    const QList<Root> roots = usableRoots();
    if (roots.isEmpty())
        throw PathRefused(QStringLiteral("No workspace folder is available on this PC. The person can add one in "
                                         "Lumaroq \u2192 Settings \u2192 Desktop bridge \u2192 Local files and terminal."));
    const QChar sep = separator(m_flavour);
    QString p = withSeparators(path.trimmed(), m_flavour);
    if (p.isEmpty())
        throw PathRefused(QStringLiteral("The path is empty."));
    const bool absolute = m_flavour == PathFlavour::windows ? (startsWithDrive(p) || p.startsWith(u'\\'))
                                                            : p.startsWith(u'/');
    if (!absolute)
        p = roots.first().canonical + (roots.first().canonical.endsWith(sep) ? QString() : QString(sep)) + p;
    const QString normalised = normalize(p, m_flavour);

    auto outside = [&] {
        QStringList shown;
        for (const Root &root : roots)
            shown.append(root.canonical);
        return PathRefused(quoted(path) + QStringLiteral(" is outside the workspace folders (") + shown.join(QStringLiteral(", "))
                           + QStringLiteral("). Only paths inside them can be used."));
    };
    // Checked as written first, so that a path that leaves the workspaces and comes back through a
    // link elsewhere is refused, and again once resolved, so that no link inside leads out.
    bool writtenInside = false;
    for (const Root &root : roots)
        writtenInside = writtenInside || isInside(normalised, root.written, m_flavour)
                        || isInside(normalised, root.canonical, m_flavour);
    if (!writtenInside)
        throw outside();
    QString resolved;
    try {
        resolved = canonical(normalised);
    } catch (const ResolveFailure &failure) {
        throw PathRefused(QStringLiteral("Could not resolve ") + quoted(path) + QStringLiteral(": ") + failure.message
                          + u'.');
    }
    for (const Root &root : roots) {
        if (isInside(resolved, root.canonical, m_flavour))
            return resolved;
    }
    throw outside();
}

QCoro::Task<QString> WorkspaceGuard::resolve(QString path) const
{
    // The worker gets its own copy of the guard: nothing of this object is touched after the wait.
    const WorkspaceGuard guard = *this;
    using Result = std::variant<QString, PathRefused>;
    QFuture<Result> work = QtConcurrent::run([guard, path]() -> Result {
        try {
            return guard.resolveNow(path);
        } catch (const PathRefused &refused) {
            return refused;
        }
    });
    const Result result = co_await work;
    if (const auto *refused = std::get_if<PathRefused>(&result))
        throw *refused;
    co_return std::get<QString>(result);
}

QCoro::Task<QStringList> WorkspaceGuard::canonicalRoots() const
{
    const WorkspaceGuard guard = *this;
    QFuture<QStringList> work = QtConcurrent::run([guard] { return guard.canonicalRootsNow(); });
    const QStringList roots = co_await work;
    co_return roots;
}

} // namespace lumaroq
