#include "vexarin_ai/features/conversations/archived_conversations_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/ui/track_load.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace lumaroq {

ArchivedConversationsController::ArchivedConversationsController(AssistantApi &api, QObject *parent)
    : QObject(parent), m_api(api)
{
}

qsizetype ArchivedConversationsController::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

QCoro::Task<> ArchivedConversationsController::refresh()
{
    return trackLoad(
        this, m_loading, m_error, [this] { notify(); }, [this] { return m_api.conversations(std::nullopt, true); },
        [this](ConversationPage page) {
            // As the service sends it: no filtering of the first page.
            m_items = page.items;
            m_nextCursor = page.nextCursor;
        });
}

QCoro::Task<> ArchivedConversationsController::loadMore()
{
    if (!m_nextCursor || m_loading || m_loadingMore)
        co_return;
    QPointer<ArchivedConversationsController> self(this);
    m_loadingMore = true;
    notify();
    try {
        auto loading = m_api.conversations(*m_nextCursor, true);
        ConversationPage page = co_await std::move(loading);
        if (!self)
            co_return;
        QSet<QString> seen;
        for (const ConversationSummary &row : std::as_const(m_items))
            seen.insert(row.id);
        QList<ConversationSummary> items = m_items;
        for (const ConversationSummary &row : std::as_const(page.items)) {
            if (seen.contains(row.id))
                continue;
            seen.insert(row.id);
            items.append(row);
        }
        m_items = std::move(items);
        m_nextCursor = page.nextCursor;
    } catch (...) {
        if (!self)
            co_return;
        m_error = std::current_exception();
    }
    m_loadingMore = false;
    notify();
}

QCoro::Task<> ArchivedConversationsController::restore(QString id, ConversationListController &library)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        co_return;
    QPointer<ArchivedConversationsController> self(this);
    const ConversationSummary row = m_items[at];
    QList<ConversationSummary> items = m_items;
    items.removeAt(at);
    m_items = std::move(items);
    notify();
    try {
        auto restoring = library.unarchive(row);
        co_await std::move(restoring);
    } catch (...) {
        if (self && indexOf(id) < 0) {
            QList<ConversationSummary> back = m_items;
            back.insert(std::min(at, back.size()), row);
            m_items = std::move(back);
            notify();
        }
        throw;
    }
}

} // namespace lumaroq
