#pragma once

#include "vexarin_ai/api/records/memory.h"
#include "vexarin_ai/ui/change_notifier.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>

namespace lumaroq {

class AssistantApi;

// A note taken out of the list whose deletion the service has not confirmed yet. The record's
// identity is the shared pointer: a record is pending while the controller still holds it.
struct PendingMemoryDelete {
    Memory memory;
    // Where the note stood in the list when it was taken out.
    qsizetype index = 0;
    // Its deletion is on the way: neither Undo nor a second commit can touch it until the answer.
    bool sending = false;
};
using PendingMemoryDeletePtr = std::shared_ptr<PendingMemoryDelete>;

// The account's saved notes while the assistant section of the settings is shown: one controller
// per showing, which loads afresh. A change notifier; after dispose() it no longer notifies,
// although answers that come later still update its fields.
//
// At most maxNotes notes, counting the notes shown and the pending deletions together: a deleted
// note counts until the service has confirmed its deletion. add() and edit() change the list only
// with the service's answer; a deletion takes the note out at once and is sent by commitDelete()
// (when its Undo offer closes without Undo), or put back by undoDelete().
//
// Lifetime: pending deletions outlive the showing (their snack bars belong to the window), and are
// committed through the disposed controller. Whoever owns a controller therefore deletes it only
// after released(); SignedInScope::newMemoryController() makes controllers that are kept so.
class MemoryController : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr int maxNotes = 100;

    explicit MemoryController(AssistantApi &api, QObject *parent = nullptr);

    // In the service's order, added notes at the end; replaced as a whole on every change.
    const QList<Memory> &items() const { return m_items; }
    // Oldest first.
    QList<PendingMemoryDeletePtr> pending() const { return m_pending; }
    bool loading() const { return m_loading; }
    // A load has succeeded at least once.
    bool loaded() const { return m_loaded; }
    // An add or an edit is running.
    bool busy() const { return m_busy; }
    // The failure of the last load; cleared when a load starts.
    const std::exception_ptr &error() const { return m_error; }
    // Notes shown and pending deletions together are fewer than maxNotes.
    bool canAdd() const;

    // Replaces the notes with the service's list. Never fails: a failure lands in error().
    QCoro::Task<> load();
    // Creates a note with the trimmed text and appends the service's answer. The service's failure
    // reaches the caller. Checks neither busy() nor the limit: the card does.
    QCoro::Task<> add(QString text);
    // Saves the trimmed text and puts the answer in place of every note with that id.
    QCoro::Task<> edit(QString id, QString text);
    // Takes the first note with the id out of the list and records it as pending; none when no
    // note has that id.
    PendingMemoryDeletePtr softDelete(const QString &id);
    // Sends the deletion of a still pending note. On failure the note is put back (at its old
    // place, clamped to the list) and the failure reaches the caller. Nothing for a record that is
    // no longer pending or is being sent.
    QCoro::Task<> commitDelete(PendingMemoryDeletePtr pending);
    // Puts a still pending note back at its old place, clamped to the list; nothing otherwise.
    void undoDelete(const PendingMemoryDeletePtr &pending);
    // Sends every pending deletion now and waits for the answers, at most `limit`; failures are
    // dropped. Run before the credential goes (a sign-out, the program's end): a deletion sent
    // after it would be refused, and the note would come back although "Note deleted" was shown.
    QCoro::Task<> commitPendingDeletes(std::chrono::milliseconds limit);

    // Stops notifying; pending deletions are left to their snack bars.
    void dispose() override;

signals:
    // Disposed, and no deletion pending any more: nothing will go through the controller again.
    void released();

private:
    // Runs an add or an edit: busy on, the call, busy off; the failure goes on to the caller.
    template<class Call>
    QCoro::Task<> guarded(Call call);
    void forget(const PendingMemoryDeletePtr &pending);
    void putBack(const PendingMemoryDeletePtr &pending);

    AssistantApi &m_api;
    QList<Memory> m_items;
    QList<PendingMemoryDeletePtr> m_pending;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_busy = false;
    std::exception_ptr m_error;
};

} // namespace lumaroq
