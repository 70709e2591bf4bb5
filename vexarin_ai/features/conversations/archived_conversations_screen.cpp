#include "vexarin_ai/features/conversations/archived_conversations_screen.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/features/conversations/archived_conversations_controller.h"
#include "vexarin_ai/features/conversations/conversation_actions.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr int kRowHeight = 44;
constexpr int kLoadAhead = 200;

// One archived conversation: its shown title on one line, then Restore. The row itself is the
// button that opens the conversation.
class ArchivedRow : public QAbstractButton {
public:
    ArchivedRow(const QString &title, const QString &restoreText, QWidget *parent) : QAbstractButton(parent)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const AppTheme theme = HouseStyle::themeOf(this);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(12, 0, 4, 0);
        line->setSpacing(8);
        m_title = new OneLineLabel(title, this);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(m_title, 1);
        m_restore = new QPushButton(lineIcon(LineIcon::Unarchive, theme.colors.primary), restoreText, this);
        m_restore->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
        line->addWidget(m_restore);
    }

    QPushButton *restoreButton() const { return m_restore; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse() && !hasFocus() && !isDown())
            return;
        const AppTheme theme = HouseStyle::themeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink = theme.colors.onSurface;
        ink.setAlphaF(isDown() ? 0.12 : 0.06);
        VexarinCutBorder {.cut = 8}.fill(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ink);
    }

private:
    OneLineLabel *m_title;
    QPushButton *m_restore;
};

} // namespace

ArchivedConversationsScreen::ArchivedConversationsScreen(ConversationListController &library, AppLocalizations l10n,
                                                         Open onOpen, QWidget *parent)
    : PageFrame(QStringLiteral("archived"), l10n.strings.back(), parent), m_library(&library),
      m_l10n(std::move(l10n)), m_onOpen(std::move(onOpen)),
      m_archived(new ArchivedConversationsController(library.api(), this))
{
    title()->setText(m_l10n.strings.archivedConversations());
    addReload(m_l10n.strings.retry(), [this] { detach(m_archived->refresh()); });
    // The frame's one scroll area: scrolling near its end loads the next page.
    m_scroll = findChild<QScrollArea *>();
    if (m_scroll)
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ArchivedConversationsScreen::onScrolled);
    connect(m_archived, &ArchivedConversationsController::changed, this, &ArchivedConversationsScreen::rebuild);
    rebuild();
    detach(m_archived->refresh());
}

ArchivedConversationsScreen::~ArchivedConversationsScreen()
{
    // Pending loads and restores finish later without notifying.
    m_archived->dispose();
}

void ArchivedConversationsScreen::rebuild()
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    const QList<ConversationSummary> items = m_archived->items();
    if (items.isEmpty() && m_archived->loading()) {
        showProgress();
        return;
    }
    if (items.isEmpty() && m_archived->error()) {
        showFailure(m_l10n, m_archived->error(), [this] { detach(m_archived->refresh()); });
        return;
    }

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("archived-list"));
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 8, 0, 24);
    list->setSpacing(0);
    if (items.isEmpty()) {
        auto *empty = new QLabel(strings.noArchivedConversations(), column);
        empty->setObjectName(QStringLiteral("archived-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 24, 0, 24);
        setTextColour(empty, &TonalScheme::onSurfaceVariant);
        list->addWidget(empty);
    }
    for (const ConversationSummary &conversation : items) {
        const QString id = conversation.id;
        const QString title = conversation.title.isEmpty() ? strings.untitled() : conversation.title;
        auto *row = new ArchivedRow(title, strings.restoreConversation(), column);
        row->setObjectName(QStringLiteral("archived-") + id);
        row->restoreButton()->setObjectName(QStringLiteral("restore-") + id);
        // Every row has a Restore: a reader hears which conversation each one brings back.
        row->restoreButton()->setAccessibleName(strings.namedAction(strings.restoreConversation(), title));
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            if (m_onOpen)
                m_onOpen(this, id);
        });
        connect(row->restoreButton(), &QPushButton::clicked, this, [this, id] { detach(restore(id)); });
        list->addWidget(row);
    }
    if (m_archived->loadingMore()) {
        auto *ring = new ProgressRing(20, column);
        ring->setObjectName(QStringLiteral("archived-loading-more"));
        list->addSpacing(8);
        list->addWidget(ring, 0, Qt::AlignHCenter);
    } else if (m_archived->hasMore()) {
        auto *more = new QPushButton(strings.loadMore(), column);
        more->setObjectName(QStringLiteral("archived-load-more"));
        more->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
        connect(more, &QPushButton::clicked, this, [this] { detach(m_archived->loadMore()); });
        list->addSpacing(8);
        list->addWidget(more, 0, Qt::AlignHCenter);
    }
    list->addStretch(1);
    setColumn(column);
}

QCoro::Task<> ArchivedConversationsScreen::restore(QString id)
{
    if (!m_library)
        co_return;
    QPointer<VexarinSnackBarHost> host(VexarinSnackBarHost::of(this));
    const AppLocalizations l10n = m_l10n;
    try {
        auto restoring = m_archived->restore(id, *m_library);
        co_await std::move(restoring);
    } catch (...) {
        if (host) {
            host->hideCurrent();
            (void)host->showSnackBar(conversationFailureText(l10n, std::current_exception()));
        }
    }
}

void ArchivedConversationsScreen::onScrolled(int value)
{
    if (m_scroll && value >= m_scroll->verticalScrollBar()->maximum() - kLoadAhead)
        detach(m_archived->loadMore());
}

void ArchivedConversationsScreen::restyle()
{
    rebuild();
}

} // namespace lumaroq
