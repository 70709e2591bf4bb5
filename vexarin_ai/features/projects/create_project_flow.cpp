#include "vexarin_ai/features/projects/create_project_flow.h"

#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/features/projects/show_project_name_dialog.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QPointer>
#include <QWidget>

namespace lumaroq {

QCoro::Task<std::optional<Project>> createProjectFlow(QWidget *context, AppLocalizations l10n,
                                                      ProjectsController *projects)
{
    QPointer<QWidget> view(context);
    QPointer<ProjectsController> list(projects);
    auto asking = showProjectNameDialog(context, l10n, l10n.strings.newProject());
    const std::optional<QString> name = co_await std::move(asking);
    if (!name || !view || !view->isVisible() || !list)
        co_return std::nullopt;
    try {
        auto creating = list->create(*name);
        co_return co_await std::move(creating);
    } catch (const std::exception &e) {
        // A failure while the view is gone is dropped without a word.
        if (view && view->isVisible()) {
            if (auto *snacks = VexarinSnackBarHost::of(view)) {
                snacks->hideCurrent();
                (void)snacks->showSnackBar(errorTextOf(l10n, e));
            }
        }
    }
    co_return std::nullopt;
}

} // namespace lumaroq
