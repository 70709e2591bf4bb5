#include "vexarin_ai/ui/page_frame.h"

#include "vexarin_ai/ui/back_button.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/fold/vexarin_readable_width.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// Hides a page of the body and deletes it once the event being handled is done.
void retire(QStackedLayout *stack, QWidget *page)
{
    if (!page)
        return;
    stack->removeWidget(page);
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
}

} // namespace

PageFrame::PageFrame(const QString &key, const QString &backTip, QWidget *parent)
    : QWidget(parent), m_key(key), m_contentWidth(int(VexarinReadableWidth::maxWidth) - 2 * padding)
{
    setObjectName(key + QStringLiteral("-page"));
    const AppTheme theme = HouseStyle::themeOf(this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(key + QStringLiteral("-bar"));
    m_bar = new QHBoxLayout(bar);
    m_bar->setContentsMargins(8, 8, 8, 8);
    m_back = backButton(this, key + QStringLiteral("-back"), backTip, bar);
    m_bar->addWidget(m_back);
    m_title = new OneLineLabel(QString(), bar);
    m_title->setObjectName(key + QStringLiteral("-title"));
    m_title->setFont(theme.topBarTitleFont);
    m_bar->addWidget(m_title, 1);
    page->addWidget(bar);

    auto *body = new QWidget(this);
    m_focus = new VexarinFocusKeeper(body);
    m_stack = new QStackedLayout(body);
    page->addWidget(body, 1);
    m_scroll = new QScrollArea(body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack->addWidget(m_scroll);
    // The viewport gets its width after the page's own resize: the margins follow the viewport.
    m_scroll->viewport()->installEventFilter(this);
    // A page's column is built again only when the theme itself changed, not on every palette change.
    onThemeChange(this, [this, dark = std::optional<bool>()](const AppTheme &now) mutable {
        recolourBar();
        const bool first = !dark;
        if (dark == now.isDark)
            return;
        dark = now.isDark;
        if (!first)
            restyle();
    });
}

void PageFrame::addBarAction(QWidget *action)
{
    action->setParent(m_title->parentWidget());
    m_bar->addWidget(action);
}

QToolButton *PageFrame::addReload(const QString &tip, std::function<void()> reload)
{
    m_reload = new QToolButton;
    m_reload->setObjectName(m_key + QStringLiteral("-refresh"));
    m_reload->setIconSize(QSize(18, 18));
    m_reload->setAutoRaise(true);
    m_reload->setToolTip(tip);
    m_reload->setAccessibleName(tip);
    recolourBar();
    addBarAction(m_reload);
    connect(m_reload, &QToolButton::clicked, this, reload);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, reload);
    return m_reload;
}

void PageFrame::showProgress()
{
    const auto handover = m_focus->rebuilding();
    if (!m_progress) {
        m_progress = new QWidget(m_stack->parentWidget());
        auto *column = new QVBoxLayout(m_progress);
        auto *ring = new ProgressRing(36, m_progress);
        ring->setStrokeWidth(4);
        ring->setObjectName(m_key + QStringLiteral("-loading"));
        column->addWidget(ring, 0, Qt::AlignCenter);
        m_stack->addWidget(m_progress);
    }
    m_stack->setCurrentWidget(m_progress);
}

void PageFrame::showFailure(const AppLocalizations &l10n, std::exception_ptr error, std::function<void()> retry)
{
    const auto handover = m_focus->rebuilding();
    retire(m_stack, m_failure);
    m_failure = new QWidget(m_stack->parentWidget());
    auto *column = new QVBoxLayout(m_failure);
    column->addStretch(1);
    column->addWidget(new ErrorRetry(l10n, std::move(error), std::move(retry), m_failure));
    column->addStretch(1);
    m_stack->addWidget(m_failure);
    m_stack->setCurrentWidget(m_failure);
}

void PageFrame::setColumn(QWidget *column)
{
    const auto handover = m_focus->rebuilding();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_column = column;
    m_scroll->setWidget(column);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    placeColumn();
    showColumn();
}

void PageFrame::showColumn()
{
    const auto handover = m_focus->rebuilding();
    m_stack->setCurrentWidget(m_scroll);
}

void PageFrame::setContentWidth(int width)
{
    m_contentWidth = width;
    placeColumn();
}

void PageFrame::placeColumn()
{
    QLayout *layout = m_column ? m_column->layout() : nullptr;
    if (!layout)
        return;
    const int side = std::max(0, (m_scroll->viewport()->width() - m_contentWidth - 2 * padding) / 2) + padding;
    QMargins margins = layout->contentsMargins();
    margins.setLeft(side);
    margins.setRight(side);
    layout->setContentsMargins(margins);
}

void PageFrame::recolourBar()
{
    if (m_reload)
        m_reload->setIcon(lineIcon(LineIcon::Refresh, HouseStyle::themeOf(this).colors.onSurfaceVariant));
}

bool PageFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_scroll->viewport())
        placeColumn();
    return QWidget::eventFilter(watched, event);
}

void PageFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            m_back->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lumaroq
