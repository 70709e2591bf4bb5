#pragma once

#include "vexarin_ai/api/records/project.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace lumaroq {

// The project chosen in the move dialog: a project's id, or none for no project.
struct ProjectChoice {
    std::optional<QString> id;

    bool operator==(const ProjectChoice &) const = default;
};

// Lets the user choose a conversation's project: one option per given project (folder icon, the
// name cut with an ellipsis), then "No project", with a check mark on the current one. Completes
// with the chosen option (the current one too: the caller decides) or none when dismissed, so a
// dismissal is told apart from choosing "No project".
//
// Key texts: "move-to-project-dialog", "move-to-" followed by a project id or by "none".
QCoro::Task<std::optional<ProjectChoice>> showMoveToProjectDialog(QWidget *context, AppLocalizations l10n,
                                                                  std::optional<QString> current,
                                                                  QList<Project> projects);

} // namespace lumaroq
