#pragma once

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>

class QWidget;

namespace lumaroq {

class ConversationListController;
class ProjectsController;

// What a row's menu can do, in the menu's order.
enum class ConversationAction { rename, pin, move, archive, remove };

// "rename", "pin", "move", "archive", "delete": the name in the entry's key text.
QString conversationActionName(ConversationAction action);

struct ConversationMenuItem {
    ConversationAction action;
    QString text;
    LineIcon icon;
    QString key; // "conversation-action-" and the name; the move entry's is "conversation-move"
};

// The row menu: Rename, Pin or Unpin, Move to project… (only when offered), Archive, Delete.
QList<ConversationMenuItem> conversationMenuItems(const AppStrings &strings, bool withMove, bool pinned);

// What the library's actions read where they are called: the list, the view whose window's
// snack-bar host shows their outcome, the texts, and the account's projects when there are any.
struct ConversationActionContext {
    QPointer<QWidget> view;
    QPointer<ConversationListController> list;
    AppLocalizations l10n;
    QPointer<ProjectsController> projects;
    // How long the Undo offers of archive and delete stay.
    std::chrono::milliseconds undoDuration = std::chrono::seconds(5);
};

// The one sentence a failed change of the library shows: the account library's wording of it.
QString conversationFailureText(const AppLocalizations &l10n, const std::exception_ptr &failure);

// Each completes when its change, and what its snack bar offered, are over; none fails: a failure
// is shown as a snack bar while the view's host still exists.
QCoro::Task<> renameConversation(ConversationActionContext context, QString id, QString title);
QCoro::Task<> setConversationPinned(ConversationActionContext context, QString id, bool pinned);
// Nothing without the account's projects. The projects are reloaded after a move (also when the
// current project was chosen again).
QCoro::Task<> moveConversationToProject(ConversationActionContext context, QString id);
// The row goes at once; Undo lists it again, unpinned, by its activity.
QCoro::Task<> archiveConversationWithUndo(ConversationActionContext context, QString id);
// The row goes at once; the delete is sent as soon as the Undo offer closes any other way than by
// Undo (its time ran out, a newer snack bar took its place, its window went).
QCoro::Task<> deleteConversationWithUndo(ConversationActionContext context, QString id);

} // namespace lumaroq
