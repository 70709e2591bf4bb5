#include "vexarin_ai/features/conversations/archived_conversations_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/ui/track_load.h"

#include <QPointer>

#include <algorithm>

namespace lumaroq {

ArchivedConversationsController::ArchivedConversationsController(AssistantApi &api, QObject *parent)
    : ChangeNotifier(parent), m_api(api)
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
        return []() -> QCoro::Task<> { co_return; }();
    return trackPage(
        this, m_loadingMore, m_error, [this] { notify(); }, LoadFailure::kept,
        [this, cursor = *m_nextCursor] { return m_api.conversations(cursor, true); }, [this] { return m_items; },
        [this](QList<ConversationSummary> rows, std::optional<QString> next) {
            m_items = m_items + rows;
            m_nextCursor = std::move(next);
        });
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
