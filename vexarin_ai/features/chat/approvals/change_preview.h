#pragma once

#include "vexarin_ai/bridge/local_files/text_diff.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumaroq {

class AppStrings;

// Why a preview shows the requested change rather than the real one, or predicts a failure.
enum class ChangeNote {
    otherDevice, // this PC has no workspace folders
    outside,     // the workspace guard refuses the path
    unreadable,  // the existing file cannot be read as text
    missing,     // an edit of a file that does not exist
    editFails,   // the text to replace does not occur exactly once
};

QString changeNoteText(const AppStrings &strings, ChangeNote note);
// The notes that predict a refusal or failure are shown in the error colour.
bool changeNoteIsError(ChangeNote note);

// What a file write or edit of the local files server would do to this PC's file.
struct ChangePreview {
    QString path;          // resolved inside a workspace folder, else as the assistant sent it
    QList<DiffLine> lines; // empty when nothing changes
    bool newFile = false;  // the write would create the file
    std::optional<ChangeNote> note;

    bool operator==(const ChangePreview &) const = default;
};

// A text argument of a tool call: empty unless the arguments are an object whose member is a text.
QString toolArgument(const Json &arguments, const char *name);

// Only regular files up to this size are read: the preview reads the file again on every poll, and
// anything else (a named pipe, a device, a huge file) could stall or swamp the program.
inline constexpr qint64 changePreviewMaxBytes = 8 * 1024 * 1024;

// Computes, with the local files server's own path rule and exact-edit rule, what a "write_file"
// (or, for any other tool, "edit_file") call would change. Only reads: the path is resolved and
// the file read on worker threads. Throws only when resolving fails other than by a refusal or
// when the file's existence cannot be tested.
QCoro::Task<ChangePreview> loadChangePreview(QString tool, Json arguments, QStringList workspaces);

} // namespace lumaroq
