#pragma once

#include "vexarin_ai/api/records/conversation_summary.h"

#include "vexarin_ai/ui/change_notifier.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumaroq {

class AssistantApi;
class ConversationListController;

// The account's archived conversations, page by page, for the archived page, which owns it for as
// long as it is shown. The list is never changed in place. After dispose() nothing notifies,
// though late answers still update the fields.
class ArchivedConversationsController : public ChangeNotifier {
    Q_OBJECT
public:
    explicit ArchivedConversationsController(AssistantApi &api, QObject *parent = nullptr);

    // The first page as the service sends it, then later pages without the ids already listed.
    QList<ConversationSummary> items() const { return m_items; }
    bool hasMore() const { return m_nextCursor.has_value(); }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    // The last failure of refresh() or loadMore(); a refresh clears it as it starts.
    const std::exception_ptr &error() const { return m_error; }

    // Never fail: a failure keeps the rows and the cursor and lands in error().
    QCoro::Task<> refresh();
    // Nothing without a cursor or while a refresh or another page loads.
    QCoro::Task<> loadMore();
    // Takes the row off this list at once and lists it in the library again (unpinned, by its
    // activity). A failure puts it back where it stood, unless it came back meanwhile, and reaches
    // the caller. Nothing for an id not listed here.
    QCoro::Task<> restore(QString id, ConversationListController &library);

private:
    qsizetype indexOf(const QString &id) const;

    AssistantApi &m_api;
    QList<ConversationSummary> m_items;
    std::optional<QString> m_nextCursor;
    bool m_loading = false;
    bool m_loadingMore = false;
    std::exception_ptr m_error;
};

} // namespace lumaroq
