#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumaroq {

// Opens the platform's save dialog over the active window, window-modal and without a nested event
// loop, proposing the name and, when one is given, filtering by the name filter ("PNG (*.png)").
// Gives the path the user accepted, or none when the user cancels or the dialog goes away unanswered
// (its window closed under it); that none comes once control is back in the event loop, never
// during the destruction.
QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName, QString nameFilter = {});

} // namespace lumaroq
