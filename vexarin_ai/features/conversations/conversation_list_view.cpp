#include "vexarin_ai/features/conversations/conversation_list_view.h"

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/conversations/archived_conversations_screen.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/fold_for_search.h"
#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/theme/menu_rows.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr int kSearchHeight = 40;
constexpr int kLoadAhead = 200;     // how near the end scrolling loads the next page
constexpr int kWheelPastTop = 240;  // two notches of a wheel beyond the top
constexpr int kDragPastTop = 64;
constexpr qint64 kWheelGestureMs = 600;

QLabel *mutedLabel(const QString &text, const QString &key, QWidget *parent)
{
    auto *label = vexarinPlainLabel(text, parent);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(0, 16, 0, 16);
    setTextColour(label, &TonalScheme::onSurfaceVariant);
    return label;
}

void clearLayout(QWidget *box)
{
    for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
}

} // namespace

ConversationListView::ConversationListView(ConversationListController &list, ConversationListViewContext context,
                                           Open onOpen, OpenArchived onOpenArchived, QWidget *header,
                                           QWidget *parent)
    : QWidget(parent), m_list(&list), m_context(std::move(context)), m_onOpen(std::move(onOpen)),
      m_onOpenArchived(std::move(onOpenArchived)),
      m_order([untitled = m_context.l10n.strings.untitled()](const ConversationSummary &row) {
          return row.title.isEmpty() ? untitled : row.title;
      })
{
    setObjectName(QStringLiteral("conversation-list"));
    if (!m_context.clock)
        m_context.clock = [] { return QDateTime::currentDateTime(); };
    const AppStrings &strings = m_context.l10n.strings;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->addWidget(m_scroll);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("conversation-column"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 24);
    column->setSpacing(0);
    if (header)
        column->addWidget(header);
    buildSearchRow(column);

    m_status = new QWidget(content);
    m_status->setObjectName(QStringLiteral("conversation-status"));
    auto *statusBox = new QVBoxLayout(m_status);
    statusBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_status);

    ConversationRowsView::Callbacks callbacks;
    callbacks.onTap = [this](const QString &id) {
        if (m_onOpen)
            m_onOpen(id);
    };
    callbacks.onAction = [this](const QString &id, ConversationAction action, bool pinned) {
        runAction(id, action, pinned);
    };
    callbacks.onRename = [this](const QString &id, const QString &title) {
        detach(renameConversation(actionContext(), id, title));
    };
    callbacks.menuItems = [this](bool pinned) {
        return conversationMenuItems(m_context.l10n.strings, m_context.projects != nullptr, pinned);
    };
    m_rows = new ConversationRowsView(strings, std::move(callbacks), content);
    column->addWidget(m_rows);

    m_paging = new QWidget(content);
    m_paging->setObjectName(QStringLiteral("conversation-paging"));
    auto *pagingBox = new QVBoxLayout(m_paging);
    pagingBox->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_paging);

    m_archivedGap = new QWidget(content);
    m_archivedGap->setFixedHeight(12);
    column->addWidget(m_archivedGap);
    m_archived = new ProjectRow(strings.archivedConversations(), LineIcon::Archive, [this] { openArchived(); }, true,
                                std::nullopt, content);
    m_archived->setObjectName(QStringLiteral("conversation-archived"));
    column->addWidget(m_archived);
    column->addStretch(1);
    m_scroll->setWidget(content);

    m_indicator = new ProgressRing(24, m_scroll);
    m_indicator->setObjectName(QStringLiteral("conversation-refreshing"));
    m_indicator->setStrokeWidth(2.5);
    m_indicator->hide();

    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { detach(refreshAll()); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ConversationListView::onScrolled);
    m_scroll->viewport()->installEventFilter(this);
    content->installEventFilter(this);
    m_rows->installEventFilter(this);

    connect(m_list, &ConversationListController::changed, this, &ConversationListView::rebuild);
    rebuild();
}

ConversationListView::~ConversationListView() = default;

void ConversationListView::buildSearchRow(QVBoxLayout *column)
{
    const AppStrings &strings = m_context.l10n.strings;
    auto *row = new QWidget(column->parentWidget());
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 4);
    line->setSpacing(4);

    m_search = new QLineEdit(row);
    m_search->setObjectName(QStringLiteral("conversation-search"));
    m_search->setPlaceholderText(strings.searchConversations());
    m_search->setFixedHeight(kSearchHeight);
    QAction *search = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    // Its button is what a reader meets of the icon.
    search->setText(strings.searchConversations());
    onThemeChange(m_search, [this, search](const AppTheme &now) {
        search->setIcon(lineIcon(LineIcon::Search, now.colors.onSurfaceVariant));
        // The style's polish gave the field the house margins again; the hint keeps its place.
        if (m_clear)
            placeClear();
    });
    m_search->installEventFilter(this);
    m_clear = new QToolButton(m_search);
    m_clear->setObjectName(QStringLiteral("conversation-search-clear"));
    setThemeIcon(m_clear, LineIcon::Close, &TonalScheme::onSurfaceVariant);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setToolTip(strings.close());
    m_clear->hide();
    connect(m_clear, &QToolButton::clicked, this, &ConversationListView::clearSearch);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        placeClear();
        rebuild();
    });
    line->addWidget(m_search, 1);

    m_sort = new QToolButton(row);
    m_sort->setObjectName(QStringLiteral("conversation-sort"));
    setThemeIcon(m_sort, LineIcon::Sort, &TonalScheme::onSurfaceVariant);
    m_sort->setIconSize(QSize(18, 18));
    m_sort->setToolTip(strings.sortConversations());
    m_sort->setAutoRaise(true);
    m_sort->setFixedSize(kSearchHeight, kSearchHeight);
    // A plain button that opens the menu: a tool button's own menu would draw an arrow beside the icon.
    auto *menu = new QMenu(m_sort);
    menu->setProperty(menuRowHeightProperty, tallMenuRowHeight);
    menu->setObjectName(QStringLiteral("conversation-sort-menu"));
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const std::pair<ConversationSort, QString> sorts[] = {
        {ConversationSort::lastActivity, strings.sortLastActivity()},
        {ConversationSort::created, strings.sortCreated()},
        {ConversationSort::title, strings.sortTitle()},
    };
    for (const auto &[sort, text] : sorts) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QStringLiteral("conversation-sort-") + conversationSortName(sort));
        action->setCheckable(true);
        group->addAction(action);
        const ConversationSort chosen = sort;
        connect(action, &QAction::triggered, this, [this, chosen] {
            if (m_list)
                detach(m_list->setSort(chosen));
        });
    }
    m_sortMenu = menu;
    connect(m_sort, &QToolButton::clicked, this, [this] {
        // Under the button, its end edges aligned.
        const QSize size = m_sortMenu->sizeHint();
        const int x = layoutDirection() == Qt::RightToLeft ? 0 : m_sort->width() - size.width();
        m_sortMenu->popup(m_sort->mapToGlobal(QPoint(x, m_sort->height())));
    });
    line->addWidget(m_sort);
    column->addWidget(row);
}

ConversationActionContext ConversationListView::actionContext()
{
    return {this, m_list, m_context.l10n, m_context.projects, m_context.undoDuration};
}

void ConversationListView::rebuild()
{
    if (!m_list)
        return;
    const QList<ConversationSummary> &items = m_list->items();
    const ConversationSearch search(m_search->text());
    if (m_order.update(items, m_list->sort(), m_context.clock(), search))
        m_rows->setRows(m_order.rows(), m_order.shown(), m_order.runs(), m_list->selectedId());
    else
        m_rows->setSelected(m_list->selectedId());
    const bool noneShown = m_order.shown().isEmpty();
    scheduleSearchLoading(search.active());

    Status status = Status::none;
    if (items.isEmpty()) {
        if (m_list->loading())
            status = Status::loading;
        else if (m_list->error())
            status = Status::error;
        else
            status = Status::empty;
    } else if (noneShown && (!m_list->hasMore() || m_list->error())) {
        status = Status::noResults;
    }
    updateStatus(status);
    updatePaging();
    const bool archived = !(m_list->loading() && items.isEmpty());
    m_archived->setVisible(archived);
    m_archivedGap->setVisible(archived);

    const QString current = QStringLiteral("conversation-sort-") + conversationSortName(m_list->sort());
    if (QAction *action = m_sortMenu->findChild<QAction *>(current))
        action->setChecked(true);
}

void ConversationListView::updateStatus(Status status)
{
    if (status == m_statusShown && (status != Status::error || m_statusError == m_list->error()))
        return;
    m_statusShown = status;
    m_statusError = status == Status::error ? m_list->error() : nullptr;
    clearLayout(m_status);
    const AppStrings &strings = m_context.l10n.strings;
    QWidget *item = nullptr;
    switch (status) {
    case Status::none:
        break;
    case Status::loading: {
        auto *box = new QWidget(m_status);
        box->setObjectName(QStringLiteral("conversation-status-loading"));
        auto *centre = new QHBoxLayout(box);
        centre->setContentsMargins(0, 24, 0, 24);
        auto *ring = new ProgressRing(32, box);
        ring->setStrokeWidth(4);
        centre->addWidget(ring, 0, Qt::AlignCenter);
        item = box;
        break;
    }
    case Status::error:
        item = new ErrorRetry(m_context.l10n, m_list->error(), [this] {
            if (m_list)
                detach(m_list->refresh());
        }, m_status);
        item->setObjectName(QStringLiteral("conversation-status-error"));
        break;
    case Status::noResults:
        item = mutedLabel(strings.noSearchResults(), QStringLiteral("conversation-status-no-results"), m_status);
        break;
    case Status::empty:
        item = mutedLabel(strings.noConversations(), QStringLiteral("conversation-status-empty"), m_status);
        break;
    }
    if (item) {
        m_status->layout()->addWidget(item);
        item->show();
    }
}

void ConversationListView::updatePaging()
{
    const int kind = m_list->loadingMore() ? 1 : (m_list->hasMore() ? 2 : 0);
    if (kind == m_pagingShown)
        return;
    m_pagingShown = kind;
    clearLayout(m_paging);
    if (kind == 1) {
        auto *ring = new ProgressRing(20, m_paging);
        ring->setObjectName(QStringLiteral("conversation-loading-more"));
        m_paging->layout()->addWidget(ring);
        m_paging->layout()->setAlignment(ring, Qt::AlignHCenter);
        ring->show();
    } else if (kind == 2) {
        auto *more = new QPushButton(m_context.l10n.strings.loadMore(), m_paging);
        more->setObjectName(QStringLiteral("conversation-load-more"));
        more->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
        connect(more, &QPushButton::clicked, this, [this] {
            if (m_list)
                detach(m_list->loadMore());
        });
        m_paging->layout()->addWidget(more);
        m_paging->layout()->setAlignment(more, Qt::AlignHCenter);
        more->show();
    }
}

void ConversationListView::scheduleSearchLoading(bool searching)
{
    if (!searching || m_searchLoadingScheduled || !m_list || !m_list->hasMore() || m_list->loading() ||
        m_list->loadingMore() || m_list->error())
        return;
    // After this frame: every page ends with a notification that schedules the next one.
    m_searchLoadingScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_searchLoadingScheduled = false;
        if (m_list && !m_search->text().trimmed().isEmpty())
            detach(m_list->loadMore());
    });
}

void ConversationListView::placeClear()
{
    const int side = m_search->height() - 8;
    m_clear->setGeometry(QStyle::visualRect(m_search->layoutDirection(), m_search->rect(),
                                            QRect(m_search->width() - side - 4, 4, side, side)));
    // Room for the clear button and its gap to the edge only while it shows: the hint has the whole
    // field. The margins are the field's left and right, not its start and end: the room goes to the
    // side the button is on.
    const int clearing = m_search->text().isEmpty() ? 0 : side + 4;
    if (m_search->isRightToLeft())
        m_search->setTextMargins(clearing, 0, 0, 0);
    else
        m_search->setTextMargins(0, 0, clearing, 0);

    // The medium body size, smaller by steps (to 11 pixels) while the hint does not fit: some
    // translations are far longer than the sidebar's field. Measured on the empty field only, where the
    // hint shows: typed text takes the hint's size, rather than shrinking as the caret moves on.
    if (!m_search->text().isEmpty())
        return;
    QStyleOptionFrame frame;
    frame.initFrom(m_search);
    frame.rect = m_search->rect();
    frame.lineWidth = m_search->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, m_search);
    const QRect contents = m_search->style()->subElementRect(QStyle::SE_LineEditContents, &frame, m_search);
    // The hint's room: the contents less the margins and the search icon's place at the field's start
    // (its width and the style's margin beside it), less the 2 pixels the field insets its text by.
    // Measured on sizes rather than on the empty field's cursor, which the field places only as it
    // paints, or on the icon's place, which it moves only after this resize.
    const int iconMargin = m_search->style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, m_search);
    int icons = 0;
    for (QToolButton *icon : m_search->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (icon != m_clear && icon->isVisibleTo(m_search))
            icons += icon->width() + iconMargin;
    const QMargins margins = m_search->textMargins();
    const int room = contents.width() - margins.left() - margins.right() - icons - 2;
    QFont font = HouseStyle::themeOf(this).text[VexarinTextTheme::BodyMedium].font;
    const bool pixels = font.pixelSize() > 0;
    for (int size = pixels ? font.pixelSize() : int(font.pointSizeF()); size > 11; --size) {
        if (QFontMetrics(font).horizontalAdvance(m_search->placeholderText()) <= room)
            break;
        if (pixels)
            font.setPixelSize(size - 1);
        else
            font.setPointSizeF(size - 1);
    }
    if (m_search->font() != font)
        m_search->setFont(font);
}

void ConversationListView::clearSearch()
{
    m_search->clear();
    m_search->clearFocus();
}

void ConversationListView::onScrolled(int value)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (m_list && value >= bar->maximum() - kLoadAhead)
        detach(m_list->loadMore());
}

QCoro::Task<> ConversationListView::refreshAll()
{
    if (m_refreshing || !m_list)
        co_return;
    QPointer<ConversationListView> self(this);
    m_refreshing = true;
    placeIndicator();
    m_indicator->show();
    m_indicator->raise();
    QPointer<MeController> me(m_context.me);
    auto list = m_list->refresh();
    if (me) {
        auto summary = me->refresh();
        co_await std::move(summary);
    }
    co_await std::move(list);
    if (!self)
        co_return;
    m_refreshing = false;
    m_indicator->hide();
}

void ConversationListView::placeIndicator()
{
    const QSize size = m_indicator->sizeHint().isValid() ? m_indicator->sizeHint() : QSize(24, 24);
    m_indicator->setGeometry((m_scroll->width() - size.width()) / 2, 8, size.width(), size.height());
}

void ConversationListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIndicator();
}

void ConversationListView::openArchived()
{
    VexarinNavigator *navigator = VexarinNavigator::of(this);
    if (!navigator || !m_list)
        return;
    QPointer<ConversationListView> self(this);
    ArchivedConversationsScreen::Open open = m_onOpenArchived;
    if (!open) {
        open = [self](QWidget *page, const QString &id) {
            if (VexarinNavigator *nav = VexarinNavigator::of(page); nav && nav->isCurrent(page))
                nav->pop();
            if (self && self->m_onOpen)
                self->m_onOpen(id);
        };
    }
    auto *page = new ArchivedConversationsScreen(*m_list, m_context.l10n, std::move(open));
    (void)navigator->push(page);
}

void ConversationListView::runAction(const QString &id, ConversationAction action, bool pinned)
{
    switch (action) {
    case ConversationAction::rename:
        m_rows->startRename(id);
        break;
    case ConversationAction::pin:
        detach(setConversationPinned(actionContext(), id, !pinned));
        break;
    case ConversationAction::move:
        detach(moveConversationToProject(actionContext(), id));
        break;
    case ConversationAction::archive:
        detach(archiveConversationWithUndo(actionContext(), id));
        break;
    case ConversationAction::remove:
        detach(deleteConversationWithUndo(actionContext(), id));
        break;
    }
}

bool ConversationListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        clearSearch();
        return true;
    }
    if (watched == m_search && event->type() == QEvent::Resize)
        placeClear();
    // The area brings a field into sight only when Tab reaches it; Ctrl+K and a click must too.
    if (watched == m_search && event->type() == QEvent::FocusIn)
        m_scroll->ensureWidgetVisible(m_search->parentWidget(), 0, 0);
    if (overscroll(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Pulling the list down past its top reloads it: the wheel turned on beyond the top, or a drag
// downwards that starts while the list is at its top.
bool ConversationListView::overscroll(QObject *watched, QEvent *event)
{
    if (watched != m_scroll->viewport() && watched != m_rows && watched != m_scroll->widget())
        return false;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const bool atTop = bar->value() <= bar->minimum();
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!atTop || wheel->angleDelta().y() <= 0 || now - m_wheelAt > kWheelGestureMs)
            m_wheelPast = 0;
        m_wheelAt = now;
        if (atTop && wheel->angleDelta().y() > 0) {
            m_wheelPast += wheel->angleDelta().y();
            if (m_wheelPast >= kWheelPastTop) {
                m_wheelPast = 0;
                detach(refreshAll());
            }
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragFrom = atTop && mouse->button() == Qt::LeftButton
                         ? std::optional<int>(qRound(mouse->globalPosition().y()))
                         : std::nullopt;
        m_dragArmed = false;
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragFrom && (mouse->buttons() & Qt::LeftButton) && atTop &&
            qRound(mouse->globalPosition().y()) - *m_dragFrom >= kDragPastTop)
            m_dragArmed = true;
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const bool armed = std::exchange(m_dragArmed, false);
        m_dragFrom.reset();
        if (armed) {
            detach(refreshAll());
            return true; // a pull is not a tap on the row it ends on
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace lumaroq
