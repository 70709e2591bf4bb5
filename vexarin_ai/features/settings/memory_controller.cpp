#include "vexarin_ai/features/settings/memory_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/ui/run_all_within.h"
#include "vexarin_ai/ui/track_load.h"

#include <QPointer>

#include <algorithm>

namespace lumaroq {

MemoryController::MemoryController(AssistantApi &api, QObject *parent) : ChangeNotifier(parent), m_api(api) {}

bool MemoryController::canAdd() const
{
    return m_items.size() + m_pending.size() < maxNotes;
}

QCoro::Task<> MemoryController::load()
{
    return trackLoad(
        this, m_loading, m_error, [this] { notify(); }, [this] { return m_api.memories(); },
        [this](QList<Memory> items) {
            m_items = std::move(items);
            m_loaded = true;
        });
}

template<class Call>
QCoro::Task<> MemoryController::guarded(Call call)
{
    QPointer<MemoryController> self(this);
    m_busy = true;
    notify();
    try {
        auto running = call();
        co_await std::move(running);
    } catch (...) {
        if (self) {
            m_busy = false;
            notify();
        }
        throw;
    }
    if (!self)
        co_return;
    m_busy = false;
    notify();
}

QCoro::Task<> MemoryController::add(QString text)
{
    return guarded([this, text = text.trimmed()]() -> QCoro::Task<> {
        QPointer<MemoryController> self(this);
        auto creating = m_api.createMemory(text);
        Memory created = co_await std::move(creating);
        if (!self)
            co_return;
        QList<Memory> items = m_items;
        items.append(std::move(created));
        m_items = std::move(items);
    });
}

QCoro::Task<> MemoryController::edit(QString id, QString text)
{
    return guarded([this, id, text = text.trimmed()]() -> QCoro::Task<> {
        QPointer<MemoryController> self(this);
        auto updating = m_api.updateMemory(id, text);
        const Memory updated = co_await std::move(updating);
        if (!self)
            co_return;
        QList<Memory> items = m_items;
        for (Memory &memory : items) {
            if (memory.id == id)
                memory = updated;
        }
        m_items = std::move(items);
    });
}

PendingMemoryDeletePtr MemoryController::softDelete(const QString &id)
{
    const auto at = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Memory &m) { return m.id == id; });
    if (at == m_items.cend())
        return nullptr;
    auto pending = std::make_shared<PendingMemoryDelete>();
    pending->memory = *at;
    pending->index = at - m_items.cbegin();
    QList<Memory> items = m_items;
    items.removeAt(pending->index);
    m_items = std::move(items);
    m_pending.append(pending);
    notify();
    return pending;
}

void MemoryController::forget(const PendingMemoryDeletePtr &pending)
{
    m_pending.removeOne(pending);
    if (disposed() && m_pending.isEmpty())
        emit released();
}

void MemoryController::putBack(const PendingMemoryDeletePtr &pending)
{
    QList<Memory> items = m_items;
    items.insert(std::clamp<qsizetype>(pending->index, 0, items.size()), pending->memory);
    m_items = std::move(items);
    forget(pending);
    notify();
}

void MemoryController::undoDelete(const PendingMemoryDeletePtr &pending)
{
    if (!pending || pending->sending || !m_pending.contains(pending))
        return;
    putBack(pending);
}

QCoro::Task<> MemoryController::commitDelete(PendingMemoryDeletePtr pending)
{
    if (!pending || pending->sending || !m_pending.contains(pending))
        co_return;
    QPointer<MemoryController> self(this);
    pending->sending = true;
    try {
        auto deleting = m_api.deleteMemory(pending->memory.id);
        co_await std::move(deleting);
    } catch (...) {
        if (self) {
            pending->sending = false;
            putBack(pending);
        }
        throw;
    }
    if (!self)
        co_return;
    pending->sending = false;
    forget(pending);
    notify();
}

QCoro::Task<> MemoryController::commitPendingDeletes(std::chrono::milliseconds limit)
{
    std::vector<QCoro::Task<>> commits;
    // A copy: a deletion refused at once puts its note back while this loop runs.
    const QList<PendingMemoryDeletePtr> records = m_pending;
    for (const PendingMemoryDeletePtr &record : records)
        commits.push_back(commitDelete(record));
    return runAllWithin(std::move(commits), limit);
}

void MemoryController::dispose()
{
    if (disposed())
        return;
    ChangeNotifier::dispose();
    if (m_pending.isEmpty())
        emit released();
}

} // namespace lumaroq
