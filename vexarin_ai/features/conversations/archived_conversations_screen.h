#pragma once

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/page_frame.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QScrollArea;

namespace lumaroq {

class ArchivedConversationsController;
class ConversationListController;

// The archived conversations as a pushed page titled "Archived": one row per conversation (a tap
// opens it, "Restore" lists it in the library again), paging by "Load more" and by scrolling near
// the end, the reload button and F5. The page owns its ArchivedConversationsController for as long
// as it exists and refreshes it at once; the library's list is the application's, only borrowed.
//
// Key texts: "archived-page" and the frame's others, "archived-empty", "archived-load-more",
// "archived-loading-more", "archived-" and "restore-" followed by a conversation id.
class ArchivedConversationsScreen : public PageFrame {
    Q_OBJECT
public:
    // Given this page: the host decides whether it closes before the conversation opens.
    using Open = std::function<void(QWidget *page, const QString &id)>;

    ArchivedConversationsScreen(ConversationListController &library, AppLocalizations l10n, Open onOpen,
                                QWidget *parent = nullptr);
    ~ArchivedConversationsScreen() override;

    ArchivedConversationsController &archived() const { return *m_archived; }

    // Restores the row and shows a failure while the page's snack-bar host still exists.
    QCoro::Task<> restore(QString id);

protected:
    void restyle() override;

private:
    void rebuild();
    void onScrolled(int value);

    QPointer<ConversationListController> m_library;
    AppLocalizations m_l10n;
    Open m_onOpen;
    ArchivedConversationsController *m_archived;
    QScrollArea *m_scroll = nullptr;
};

} // namespace lumaroq
