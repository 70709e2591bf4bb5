#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumaroq {

// A file chosen for a project, with its contents.
struct PickedFile {
    QString name;
    QByteArray bytes;

    bool operator==(const PickedFile &) const = default;
};

// Asks the user for files to add to a project; none when the dialog is cancelled. Program-wide and
// replaceable as a whole (tests set it). The default opens the platform's dialog for several files
// of the kinds a project takes (pdf, txt, md, csv, in any letter case) over the active window, and
// reads the chosen regular files whole, off the UI thread; a file that cannot be read is left out.
extern std::function<QCoro::Task<std::optional<QList<PickedFile>>>()> pickProjectFiles;

// The dialog's filter: each extension in any letter case.
QString projectFilesFilter();

} // namespace lumaroq
