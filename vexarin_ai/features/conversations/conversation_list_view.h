#pragma once

#include "vexarin_ai/features/conversations/conversation_actions.h"
#include "vexarin_ai/features/conversations/conversation_rows_view.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>

class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lumaroq {

class ConversationListController;
class MeController;
class ProgressRing;
class ProjectsController;

// What the library finds above it; optional ones are null.
struct ConversationListViewContext {
    AppLocalizations l10n = AppLocalizations::forLocale(QLocale());
    // Offers "Move to project…" when present.
    ProjectsController *projects = nullptr;
    // Refreshed together with the list.
    MeController *me = nullptr;
    // The time the day groups are reckoned from. Default: now.
    std::function<QDateTime()> clock;
    std::chrono::milliseconds undoDuration = std::chrono::seconds(5);
};

// The conversation library on screen, one scrolling column: the host's header, the search field
// with the sort menu, one status line, the sections of rows, paging and the entry to the archive.
// It renders the shared ConversationListController; between notifications and keystrokes it keeps
// only the shown order (ConversationOrder), so that each redoes just what it changed.
//
// While a search stands the rest of the library is loaded page by page, so that it searches
// everything; a failed page stops that until a refresh. Scrolling near the end loads the next
// page. F5, or pulling past the top (a drag or the wheel), reloads the list and the account summary.
//
// Key texts: "conversation-list", "conversation-search", "conversation-search-clear",
// "conversation-sort", "conversation-sort-" and a sort's name, "conversation-status-loading",
// "conversation-status-empty", "conversation-status-no-results", "conversation-load-more",
// "conversation-loading-more", "conversation-archived", "conversation-refreshing"; rows and their
// parts as ConversationRowsView says.
class ConversationListView : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const QString &id)>;
    // Run with the archived page when a conversation is tapped there.
    using OpenArchived = std::function<void(QWidget *archivedPage, const QString &id)>;

    // The view does not take the header's ownership from the caller before it is laid in; after
    // that it is the view's child.
    ConversationListView(ConversationListController &list, ConversationListViewContext context, Open onOpen,
                         OpenArchived onOpenArchived = {}, QWidget *header = nullptr, QWidget *parent = nullptr);
    ~ConversationListView() override;

    // The host focuses it (its shortcut for search).
    QLineEdit *searchField() const { return m_search; }
    QToolButton *sortButton() const { return m_sort; }
    QMenu *sortMenu() const { return m_sortMenu; }
    ConversationRowsView *rows() const { return m_rows; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool refreshing() const { return m_refreshing; }
    ConversationActionContext actionContext();

    // The list and the account summary together; the indicator shows until both are done.
    QCoro::Task<> refreshAll();
    // Lays the column out again now.
    void rebuild();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Status { none, loading, error, noResults, empty };

    void buildSearchRow(QVBoxLayout *column);
    void updateStatus(Status status);
    void updatePaging();
    void scheduleSearchLoading(bool searching);
    void clearSearch();
    void placeClear();
    void onScrolled(int value);
    void openArchived();
    void runAction(const QString &id, ConversationAction action, bool pinned);
    bool overscroll(QObject *watched, QEvent *event);
    void placeIndicator();

    QPointer<ConversationListController> m_list;
    ConversationListViewContext m_context;
    Open m_onOpen;
    OpenArchived m_onOpenArchived;
    QScrollArea *m_scroll = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_sort = nullptr;
    QMenu *m_sortMenu = nullptr;
    QWidget *m_status = nullptr;
    Status m_statusShown = Status::none;
    std::exception_ptr m_statusError;
    ConversationRowsView *m_rows = nullptr;
    QWidget *m_paging = nullptr;
    int m_pagingShown = 0; // 0 nothing, 1 the small progress, 2 "Load more"
    QWidget *m_archivedGap = nullptr;
    QWidget *m_archived = nullptr;
    ProgressRing *m_indicator = nullptr;
    bool m_refreshing = false;
    bool m_searchLoadingScheduled = false;
    // Pulling past the top.
    int m_wheelPast = 0;
    qint64 m_wheelAt = 0;
    std::optional<int> m_dragFrom;
    bool m_dragArmed = false;
    ConversationOrder m_order;
};

} // namespace lumaroq
