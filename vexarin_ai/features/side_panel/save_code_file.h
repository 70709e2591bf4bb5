#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumaroq {

// Asks where to save code, suggesting the file name, and writes the bytes there; gives the path, or none when the
// user cancelled. Program-wide and replaceable as a whole (tests put their own in). The default opens the
// platform's save dialog over the active window and replaces the chosen file in one step; a write that fails
// throws std::runtime_error with the system's reason.
extern std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, QByteArray bytes)> saveCodeFile;

// Writes the bytes to the path, replacing the file only once all of them are written. Throws
// std::runtime_error naming the reason when it cannot.
void writeCodeFile(const QString &path, const QByteArray &bytes);

} // namespace lumaroq
