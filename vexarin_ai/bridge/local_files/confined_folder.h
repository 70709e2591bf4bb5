#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace lumaroq {

// A failure of the file system, worded for the assistant: what failed, on which path, and the
// system's reason.
class FileFailure : public std::exception {
public:
    FileFailure(QString message, QString path, QString reason = {});
    // With the reason that errno gives now.
    static FileFailure fromErrno(QString message, QString path);

    // message + " (" + path + ")" + ": " + reason, each part only when present.
    QString text() const;
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    QString m_path;
    QString m_reason;
    std::string m_utf8;
};

// A file descriptor closed with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd();

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A folder opened one name at a time from the file system's root without following any link, and
// everything done in it relative to that handle. The guard checks a path and resolves its links;
// working through this handle afterwards makes sure that a link swapped in between the check and
// the use is refused instead of followed out of the workspace.
class ConfinedFolder {
public:
    enum class Kind { none, folder, file, link, other };
    struct Entry {
        QByteArray rawName; // as the file system stores it
        QString name;
        Kind kind = Kind::other;
    };

    // The folder at a canonical absolute path; none when nothing or no folder is there. With
    // createMissing, missing folders are made on the way. Throws FileFailure, also when a part of
    // the path has become a link.
    static std::optional<ConfinedFolder> open(const QString &path, bool createMissing = false);
    // A folder below this one, not following a link; none when there is no folder by that name.
    std::optional<ConfinedFolder> child(const QByteArray &name, const QString &path) const;

    const QString &path() const { return m_path; }

    // The direct entries, links not followed; an unreadable entry is of kind other. Throws
    // FileFailure when the folder cannot be read.
    std::vector<Entry> entries(bool withKinds = true) const;
    Kind kindOf(const QByteArray &name) const;
    // The size of a file in this folder, none when it cannot be read.
    std::optional<qint64> sizeOf(const QByteArray &name) const;

    // Opens a regular file for reading, not following a link. Invalid when no regular file by that
    // name is there; throws FileFailure on other failures.
    UniqueFd openFile(const QByteArray &name, const QString &path) const;

    // Writes the bytes to a new file in this folder and renames it over name, so that a failure
    // halfway leaves the old content whole. An existing file's permissions are kept.
    void replaceFile(const QByteArray &name, const QByteArray &bytes, const QString &path) const;

private:
    ConfinedFolder(UniqueFd fd, QString path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

    UniqueFd m_fd;
    QString m_path;
};

// Reads at most limit bytes from the file's current position; fewer only at its end. Throws
// FileFailure.
QByteArray readUpTo(int fd, qint64 limit, const QString &path);

} // namespace lumaroq
