#include "vexarin_ai/features/conversations/conversation_actions.h"

#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/conversation_rows_view.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/features/projects/show_move_to_project_dialog.h"
#include "vexarin_kit/api/vexarin_error_text.h"
#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

namespace lumaroq {

namespace {

QPointer<VexarinSnackBarHost> hostOf(const ConversationActionContext &context)
{
    return context.view ? VexarinSnackBarHost::of(context.view) : nullptr;
}

// Shown only while the host is still there; replaces what it shows.
void showFailure(const QPointer<VexarinSnackBarHost> &host, const AppLocalizations &l10n,
                 const std::exception_ptr &failure)
{
    if (!host)
        return;
    host->hideCurrent();
    (void)host->showSnackBar(conversationFailureText(l10n, failure));
}

// Runs a change of the list and shows its failure; the task never fails.
QCoro::Task<> shown(QCoro::Task<> change, QPointer<VexarinSnackBarHost> host, AppLocalizations l10n)
{
    try {
        co_await std::move(change);
    } catch (...) {
        showFailure(host, l10n, std::current_exception());
    }
}

using ArchivedRow = std::optional<ConversationSummary>;

// The row an Undo brought back becomes the keyboard's row, when the keyboard is in the library's rows.
void makeCurrent(const QPointer<QWidget> &view, const QString &id)
{
    auto *rows = view ? view->findChild<ConversationRowsView *>() : nullptr;
    if (rows && rows->hasFocus())
        rows->setCurrent(id);
}

// Undo of an archive: waits for the archive itself, then lists the archived row again.
QCoro::Task<> undoArchive(VexarinSharedFuture<ArchivedRow> archiving, QPointer<ConversationListController> list,
                          QPointer<VexarinSnackBarHost> host, AppLocalizations l10n, QPointer<QWidget> view)
{
    try {
        const ArchivedRow row = co_await archiving;
        if (!row || !list)
            co_return;
        auto restoring = list->unarchive(*row);
        // Listed again before the service has answered.
        makeCurrent(view, row->id);
        co_await std::move(restoring);
    } catch (...) {
        showFailure(host, l10n, std::current_exception());
    }
}

} // namespace

QString conversationActionName(ConversationAction action)
{
    switch (action) {
    case ConversationAction::rename:
        return QStringLiteral("rename");
    case ConversationAction::pin:
        return QStringLiteral("pin");
    case ConversationAction::move:
        return QStringLiteral("move");
    case ConversationAction::archive:
        return QStringLiteral("archive");
    case ConversationAction::remove:
        return QStringLiteral("delete");
    }
    return {};
}

QList<ConversationMenuItem> conversationMenuItems(const AppStrings &strings, bool withMove, bool pinned)
{
    const auto key = [](ConversationAction action) {
        return QStringLiteral("conversation-action-") + conversationActionName(action);
    };
    QList<ConversationMenuItem> items;
    items.append({ConversationAction::rename, strings.renameConversation(), LineIcon::Pencil,
                  key(ConversationAction::rename)});
    if (pinned)
        items.append({ConversationAction::pin, strings.unpinConversation(), LineIcon::PinFilled,
                      key(ConversationAction::pin)});
    else
        items.append({ConversationAction::pin, strings.pinConversation(), LineIcon::Pin, key(ConversationAction::pin)});
    if (withMove)
        items.append({ConversationAction::move, strings.moveToProject(), LineIcon::Folder,
                      QStringLiteral("conversation-move")});
    items.append({ConversationAction::archive, strings.archiveConversation(), LineIcon::Archive,
                  key(ConversationAction::archive)});
    items.append({ConversationAction::remove, strings.deleteConversation(), LineIcon::Bin,
                  key(ConversationAction::remove)});
    return items;
}

QString conversationFailureText(const AppLocalizations &l10n, const std::exception_ptr &failure)
{
    const VexarinErrorText words = l10n.auth ? l10n.auth->errorText() : VexarinErrorText::english();
    return words.of(failure);
}

QCoro::Task<> renameConversation(ConversationActionContext context, QString id, QString title)
{
    if (!context.list)
        co_return;
    auto renaming = shown(context.list->rename(id, title), hostOf(context), context.l10n);
    co_await std::move(renaming);
}

QCoro::Task<> setConversationPinned(ConversationActionContext context, QString id, bool pinned)
{
    if (!context.list)
        co_return;
    auto pinning = shown(context.list->setPinned(id, pinned), hostOf(context), context.l10n);
    co_await std::move(pinning);
}

QCoro::Task<> moveConversationToProject(ConversationActionContext context, QString id)
{
    if (!context.list || !context.projects || !context.view)
        co_return;
    const std::optional<ConversationSummary> row = context.list->rowOf(id);
    const std::optional<QString> current = row ? row->projectId : std::nullopt;
    auto asking = showMoveToProjectDialog(context.view, context.l10n, current, context.projects->items());
    const std::optional<ProjectChoice> choice = co_await std::move(asking);
    if (!choice || !context.list)
        co_return;
    const QPointer<VexarinSnackBarHost> host = hostOf(context);
    try {
        auto moving = context.list->moveToProject(id, choice->id);
        co_await std::move(moving);
    } catch (...) {
        showFailure(host, context.l10n, std::current_exception());
        co_return;
    }
    // The projects' conversation counts changed.
    if (context.projects)
        (void)context.projects->refresh();
}

QCoro::Task<> archiveConversationWithUndo(ConversationActionContext context, QString id)
{
    if (!context.list)
        co_return;
    // Started at once: the row leaves as the menu closes.
    const auto archiving = VexarinSharedFuture<ArchivedRow>::start(context.list->archive(id));
    const QPointer<VexarinSnackBarHost> host = hostOf(context);
    if (host) {
        host->hideCurrent();
        const QPointer<ConversationListController> list = context.list;
        const AppLocalizations l10n = context.l10n;
        VexarinSnackBarAction undo {context.l10n.strings.undo(), [archiving, list, host, l10n, view = context.view] {
                                        (void)undoArchive(archiving, list, host, l10n, view);
                                    }};
        (void)host->showSnackBar(context.l10n.strings.conversationArchived(),
                                 {.action = std::move(undo), .duration = context.undoDuration});
    }
    try {
        co_await archiving;
    } catch (...) {
        showFailure(host, context.l10n, std::current_exception());
    }
}

QCoro::Task<> deleteConversationWithUndo(ConversationActionContext context, QString id)
{
    if (!context.list)
        co_return;
    const PendingDeletePtr pending = context.list->softDelete(id);
    if (!pending)
        co_return;
    const QPointer<VexarinSnackBarHost> host = hostOf(context);
    // Without a host to offer Undo, the commit timer sends the delete.
    if (!host)
        co_return;
    // Hiding the snack bar of an earlier delete commits that one now.
    host->hideCurrent();
    const QPointer<ConversationListController> list = context.list;
    VexarinSnackBarAction undo {context.l10n.strings.undo(), [list, pending, view = context.view, id] {
                                    if (!list)
                                        return;
                                    list->undoDelete(pending);
                                    makeCurrent(view, id);
                                }};
    auto offer = host->showSnackBar(context.l10n.strings.conversationDeleted(),
                                    {.action = std::move(undo), .duration = context.undoDuration});
    const VexarinSnackBarClosed why = co_await std::move(offer);
    if (why == VexarinSnackBarClosed::action || !list)
        co_return;
    try {
        auto committing = list->commitDelete(pending);
        co_await std::move(committing);
    } catch (...) {
        showFailure(host, context.l10n, std::current_exception());
    }
}

} // namespace lumaroq
