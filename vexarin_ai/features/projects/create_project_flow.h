#pragma once

#include "vexarin_ai/api/records/project.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace lumaroq {

class ProjectsController;

// Creates a project the way every list offers it: asks for the name, creates the project (the
// controller puts it at the head of the list) and gives it. None when the user gave no name, when
// the calling view went away meanwhile, or when the service refused; a refusal is shown in a snack
// bar while the view is still shown.
QCoro::Task<std::optional<Project>> createProjectFlow(QWidget *context, AppLocalizations l10n,
                                                      ProjectsController *projects);

} // namespace lumaroq
