#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <string>

namespace lumaroq {

// Which file system's path rules apply. The program always uses its own platform's; the other is
// there so both rule sets can be checked on one machine.
enum class PathFlavour {
    posix,   // "/" separates, names are case-sensitive
    windows, // drive letters, "\" separates, names ignore case, device names are reserved
};

PathFlavour nativePathFlavour();

// A path the guard will not hand out, with the reason written for the assistant.
class PathRefused : public std::exception {
public:
    explicit PathRefused(QString message);

    const QString &message() const { return m_message; }
    QString toString() const { return QStringLiteral("PathRefused(") + m_message + u')'; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The path policy of the local files: turns a path from the assistant into one canonical absolute
// path inside a workspace folder the user chose, or refuses it. A plain value, made anew for every
// use. Only reads the file system.
class WorkspaceGuard {
public:
    explicit WorkspaceGuard(QStringList workspaces, PathFlavour flavour = nativePathFlavour());

    const QStringList &workspaces() const { return m_workspaces; }
    PathFlavour flavour() const { return m_flavour; }

    // The canonical path inside a workspace folder, resolved off the UI thread; throws PathRefused.
    // A relative path is taken relative to the first usable workspace folder.
    QCoro::Task<QString> resolve(QString path) const;
    // The canonical paths of the usable workspace folders in the user's order, without duplicates.
    QCoro::Task<QStringList> canonicalRoots() const;

    // The same, blocking: for code that already runs on a worker thread.
    QString resolveNow(const QString &path) const;
    QStringList canonicalRootsNow() const;

    // The normalised absolute form of a path, from its syntax alone; throws PathRefused.
    static QString normalize(const QString &path, PathFlavour flavour = nativePathFlavour());
    // Whether path is root or lies below it.
    static bool isInside(const QString &path, const QString &root, PathFlavour flavour = nativePathFlavour());
    static QChar separator(PathFlavour flavour);
    // Tidies the final path that Windows reports for an existing file (its long-path prefix, and a
    // refusal of network and device paths); path names the path being resolved in the refusals.
    static QString tidyWindowsFinalPath(QString real, const QString &path);

private:
    struct Root {
        QString written;   // as the user stored it, normalised
        QString canonical; // with links resolved
    };
    QList<Root> usableRoots() const;
    QString canonical(const QString &normalised) const;

    QStringList m_workspaces;
    PathFlavour m_flavour;
};

} // namespace lumaroq
