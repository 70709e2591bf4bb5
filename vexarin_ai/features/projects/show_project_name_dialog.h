#pragma once

#include "vexarin_ai/l10n/app_localizations.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace lumaroq {

// Asks for a project's name, for creating and for renaming: one field labelled "Project name",
// focused at once, filled with the initial name wholly selected (typing replaces it), at most 120
// characters with its count shown; Enter or Save submits, Cancel and every dismissal give none.
// Completes with the name trimmed of surrounding white space, or none when it is empty, so that an
// empty name never reaches the service. No other check: any characters, any name already in use.
//
// Key texts: "project-name-dialog", "project-name", "project-name-count", "project-name-cancel",
// "project-name-save".
QCoro::Task<std::optional<QString>> showProjectNameDialog(QWidget *context, AppLocalizations l10n, QString title,
                                                          QString initial = {});

inline constexpr int projectNameMaxLength = 120;

} // namespace lumaroq
