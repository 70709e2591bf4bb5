#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <qcoro/qcorotask.h>

namespace lumaroq {

class ChatController;

// A file to attach from disk.
struct DiskFile {
    QString name;
    QString path;

    bool operator==(const DiskFile &) const = default;
};

// Attaches the files one after the other: a file the attachment rules accept is read and handed to
// ChatController::attach without waiting (so uploads overlap); a refused one becomes a refused chip
// without its content being read. Only regular files are read, and at most one byte more than the
// rules allow, so that a named pipe cannot block the program and a file that grew after its size
// was read is refused as too large instead of loaded whole.
//
// Throws std::runtime_error when a file's size or content cannot be read (a vanished file, a
// folder, a pipe): the files after it are left, those before stay attached. Ends quietly when the
// chat goes meanwhile.
QCoro::Task<> attachFromDisk(ChatController *chat, QList<DiskFile> files);

// Dropped paths as files named by their last path component, in order, handed to attachFromDisk.
QCoro::Task<> attachDropped(ChatController *chat, QStringList paths);

// attachDropped for a drop, which nobody waits for: a failure reaches only the debug log.
QCoro::Task<> attachDrop(ChatController *chat, QStringList paths);

// Files picked in the open-file dialog, named as attachDropped names them: each is read whole
// before the attachment rules are asked, so that one above the size limit becomes a refused chip
// that still shows its picture (a file above 64 MiB is refused without being read). Only regular
// files are read; failures as attachFromDisk's.
QCoro::Task<> attachPicked(ChatController *chat, QStringList paths);

// "pasted-image-HHMMSS.png" for the local time of a paste.
QString pastedImageName(const QTime &time);

} // namespace lumaroq
