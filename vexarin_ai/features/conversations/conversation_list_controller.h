#pragma once

#include "vexarin_ai/api/records/conversation_summary.h"
#include "vexarin_ai/features/conversations/conversation_sections.h"
#include "vexarin_ai/features/conversations/conversation_title_change.h"
#include "vexarin_ai/ui/change_notifier.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class VexarinKeyValueStore;

namespace lumaroq {

class AssistantApi;

// A deleted row that the service has not been told about yet.
struct PendingDelete {
    ConversationSummary summary;
    // Where the row stood in the controller's order when it was deleted.
    qsizetype index = 0;
    // Commits the delete when nothing else did first.
    QPointer<QTimer> timer;
    // Committed or undone; either happens once.
    bool done = false;
};
using PendingDeletePtr = std::shared_ptr<PendingDelete>;

// What tests replace; each default is written beside it.
struct ConversationListOptions {
    // How long a deleted row waits for its undo before the delete is sent by itself.
    std::chrono::milliseconds commitDelay = std::chrono::seconds(10);
};

// The signed-in account's conversations that are not archived, shared by the library, the chat
// (which creates conversations through it, follows renames and reads titles and projects) and the
// archived page (which restores into it). One per sign-in.
//
// Every change is optimistic: the list changes at once and the service call follows; a failed call
// puts the old state back only while no later change has altered it, then hands the service's
// failure to the caller. The list is never changed in place: every change installs a new one and
// notifies. A deleted row is hidden at once and the delete is sent when commitDelete() runs or
// after the commit delay; until then no refresh or later page brings it back.
//
// The sort is only kept here (and in the store under "vexarin_ai.conversation_sort"); sectioning
// and ordering are the views' (sortConversations). After dispose() nothing notifies and no title
// change is emitted, though late answers still update the fields.
class ConversationListController : public ChangeNotifier {
    Q_OBJECT
public:
    using Options = ConversationListOptions;

    static constexpr const char *sortKey = "vexarin_ai.conversation_sort";

    // Starts reading the stored sort without waiting for it.
    ConversationListController(AssistantApi &api, std::shared_ptr<VexarinKeyValueStore> store, Options options = {},
                               QObject *parent = nullptr);
    ~ConversationListController() override;

    AssistantApi &api() const { return m_api; }
    // In the controller's order: as the service lists them, with local changes placed in.
    QList<ConversationSummary> items() const { return m_items; }
    bool hasMore() const { return m_nextCursor.has_value(); }
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    // The last failure of refresh() or loadMore(); a refresh clears it as it starts.
    const std::exception_ptr &error() const { return m_error; }
    const std::optional<QString> &selectedId() const { return m_selectedId; }
    ConversationSort sort() const { return m_sort; }
    bool sortChosen() const { return m_sortChosen; }
    // In the order the rows were deleted.
    QList<PendingDeletePtr> pendingDeletes() const;

    // Reloads the first page. Never fails: a failure keeps the rows and lands in error(). Not
    // guarded: of overlapping refreshes the last to answer wins.
    QCoro::Task<> refresh();
    // Appends the next page; nothing without a cursor or while a refresh or another page loads.
    QCoro::Task<> loadMore();
    // Creates the conversation (in the project when given), lists it at the head of the unpinned
    // rows and selects it. A failure reaches the caller and changes nothing.
    QCoro::Task<QString> create(std::optional<QString> projectId = std::nullopt);
    // Notifies only when the selection changes.
    void select(std::optional<QString> id);
    // Of listed rows only: a pending delete counts as absent.
    std::optional<QString> titleOf(const QString &id) const;
    std::optional<ConversationSummary> rowOf(const QString &id) const;

    // The archived row (unpinned), or none when the id is not listed and nothing was sent.
    QCoro::Task<std::optional<ConversationSummary>> archive(QString id);
    // Lists the row again, unpinned, by its activity (unless it is listed already) and tells the service.
    QCoro::Task<> unarchive(ConversationSummary summary);
    // Nothing for a blank title, an unlisted id or the current title. Emits the typed title at once
    // and the service's own when it differs.
    QCoro::Task<> rename(QString id, QString title);
    // Pinning moves the row to the top, unpinning after the pinned rows by its activity.
    QCoro::Task<> setPinned(QString id, bool pinned);
    // The service is told also when no row is listed for the id.
    QCoro::Task<> moveToProject(QString id, std::optional<QString> projectId);
    // Hides the row and starts its commit timer; none when the id is not listed.
    PendingDeletePtr softDelete(const QString &id);
    // Sends the delete once; a failure lists the row again (unless disposed) and reaches the caller.
    QCoro::Task<> commitDelete(PendingDeletePtr pending);
    // Lists the row again where it stood; nothing once the delete was committed or undone.
    void undoDelete(const PendingDeletePtr &pending);
    // Completes once the setting is written; a failing store is ignored.
    QCoro::Task<> setSort(ConversationSort sort);

    // Sends every pending delete now and waits for the answers, at most `limit`. Run before the
    // credential goes (a sign-out, the program's end): a delete sent after it would be refused
    // and the row would come back at the next sign-in although the user saw it deleted.
    QCoro::Task<> commitPendingDeletes(std::chrono::milliseconds limit);

    // Sends the pending deletes, ignoring their failures, and stops notifying.
    void dispose() override;

signals:
    // A rename: first the typed title, then the service's when it differs, or the title the row
    // shows again after a failure.
    void titleChanged(const lumaroq::ConversationTitleChange &change);

private:
    void emitTitle(const QString &id, const QString &title);
    qsizetype indexOf(const QString &id) const;
    PendingDeletePtr pendingFor(const QString &id) const;
    void forget(const PendingDeletePtr &pending);
    // Places the summary by the placement rule: pinned at the top, else among the unpinned rows by
    // its activity (without one at their head).
    void place(const ConversationSummary &summary);
    void replace(const ConversationSummary &summary);
    void insertAt(const ConversationSummary &summary, qsizetype index);
    void removeId(const QString &id);
    void restore(const PendingDelete &pending);
    // A page's rows without repeated ids and without pending deletes.
    QList<ConversationSummary> admitted(const QList<ConversationSummary> &rows) const;
    QCoro::Task<> restoreSort();

    AssistantApi &m_api;
    std::shared_ptr<VexarinKeyValueStore> m_store;
    Options m_options;
    QList<ConversationSummary> m_items; // shared with the library views: read through at() where non-const
    std::optional<QString> m_nextCursor;
    bool m_loading = false;
    bool m_loadingMore = false;
    std::exception_ptr m_error;
    std::optional<QString> m_selectedId;
    ConversationSort m_sort = ConversationSort::lastActivity;
    bool m_sortChosen = false;
    std::vector<std::pair<QString, PendingDeletePtr>> m_pendingDeletes; // in insertion order
};

} // namespace lumaroq
