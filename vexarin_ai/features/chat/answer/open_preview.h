#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

class QWidget;

namespace lumaroq {

class AppStrings;

// Writes a preview page to a new file and opens it with the system's handler for it (the default browser).
// Program-wide and replaceable as a whole; the task fails with std::runtime_error when the folder cannot be
// made or trusted or the file cannot be written, and with PreviewNotOpened when no application opened it.
extern std::function<QCoro::Task<>(const QString &page)> openPreview;

// The page was written, and no application opened it: its address, for the user to open it.
struct PreviewNotOpened : std::runtime_error {
    explicit PreviewNotOpened(QUrl page);
    QUrl address;
};

// openPreview for a button of from's window, which nobody waits for: a page no application opened is told in that
// window with its address to copy (tellNotOpened); any other failure shows nothing.
void openPreviewFrom(QWidget *from, const AppStrings &strings, const QString &page);

// The folder of the previews: private to the user (mode 700, owned by the user, not a link), made when missing.
// Throws std::runtime_error when it cannot be made or is not private.
QString previewFolder();
// Removes the pages that openPreview wrote in this run. The browser may read a page again as long as it shows it,
// so the program calls this when it ends.
void removeWrittenPreviews();
// Removes the pages (files ending in ".html") of the folder last written before the time: what earlier runs left.
// The program calls this at its start. A folder that cannot be read is left as it is.
void removeLeftoverPreviews(const QString &folder, const QDateTime &before);

// Writes the page into a new file of the folder under a name nobody can guess, created exclusively; a page that
// uses the program's Mermaid library gets the library written beside it as a classic script. Returns the path.
QString writePreviewFile(const QString &page, const QString &folder);

} // namespace lumaroq
