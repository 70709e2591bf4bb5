#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include "vexarin_kit/ui/vexarin_focus_keeper.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <utility>

VexarinSnackBarHost::VexarinSnackBarHost(QWidget *window)
    : QWidget(window)
    , m_text(vexarinPlainLabel(QString(), this))
    , m_action(new QPushButton(this))
{
    setObjectName(QStringLiteral("snack-bar"));
    m_text->setObjectName(QStringLiteral("snack-bar-text"));
    m_action->setObjectName(QStringLiteral("snack-bar-action"));
    m_text->setWordWrap(true);
    m_text->setForegroundRole(QPalette::ToolTipText);
    m_text->setTextFormat(Qt::PlainText);
    m_action->setFlat(true);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(8);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_action, 0, Qt::AlignVCenter);

    m_timer.setSingleShot(true);
    // A coarse timer may end an offer a twentieth of its time early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { close(VexarinSnackBarClosed::timeout); });
    connect(m_action, &QPushButton::clicked, this, &VexarinSnackBarHost::actionPressed);

    if (window)
        window->installEventFilter(this);
    hide();
}

VexarinSnackBarHost::~VexarinSnackBarHost()
{
    if (!m_showing)
        return;
    const auto closed = m_closed;
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [closed] { closed.complete(VexarinSnackBarClosed::removed); });
}

VexarinSnackBarHost *VexarinSnackBarHost::of(const QWidget *w)
{
    for (const QWidget *window = w ? w->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (auto *host = window->findChild<VexarinSnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

QCoro::Task<VexarinSnackBarClosed> VexarinSnackBarHost::showSnackBar(QString text, VexarinSnackBarOptions options)
{
    // Taken before the wait; the host may be gone when it ends.
    auto closed = present(text, std::move(options));
    co_return co_await closed;
}

VexarinSharedFuture<VexarinSnackBarClosed> VexarinSnackBarHost::present(const QString &text,
                                                                        VexarinSnackBarOptions options)
{
    const bool replacing = m_showing;
    const auto previous = m_closed;

    m_closed = VexarinSharedFuture<VexarinSnackBarClosed>::pending();
    const auto closed = m_closed;
    m_showing = true;
    // Where the user acted: the focus goes back there when it comes to the bar and the bar goes.
    if (QWidget *focus = window()->focusWidget(); focus && focus != this && !isAncestorOf(focus)) {
        m_focusFrom = focus;
        m_focusFromKey = focus->objectName();
    }
    m_text->setText(text);
    if (options.action) {
        m_action->setText(options.action->label);
        m_onAction = std::move(options.action->onPressed);
        m_action->show();
    } else {
        m_onAction = nullptr;
        if (m_action->hasFocus())
            giveFocusBack();
        m_action->hide();
    }
    m_timer.stop();
    m_unstarted.reset();
    if (options.duration.count() > 0)
        m_unstarted = options.duration;
    // A replacement's clock starts with the paint that brings its text, also where the bar stands already.
    update();
    place();
    show();
    raise();

    // Last, when the new one stands: the old one's awaiting code may show yet another.
    if (replacing)
        previous.complete(VexarinSnackBarClosed::replaced);
    return closed;
}

void VexarinSnackBarHost::hideCurrent()
{
    close(VexarinSnackBarClosed::hidden);
}

QString VexarinSnackBarHost::text() const
{
    return m_showing ? m_text->text() : QString();
}

void VexarinSnackBarHost::close(VexarinSnackBarClosed why)
{
    if (!m_showing)
        return;
    m_showing = false;
    m_timer.stop();
    m_unstarted.reset();
    m_onAction = nullptr;
    if (QWidget *focus = window()->focusWidget(); focus && isAncestorOf(focus))
        giveFocusBack();
    hide();
    const auto closed = m_closed;
    closed.complete(why);
}

void VexarinSnackBarHost::actionPressed()
{
    if (!m_showing)
        return;
    // Closed before the callback runs, so that a snack bar the callback shows is not taken for the
    // one that closes here.
    auto onAction = std::move(m_onAction);
    close(VexarinSnackBarClosed::action);
    if (onAction)
        onAction();
}

void VexarinSnackBarHost::giveFocusBack()
{
    QWidget *back = VexarinFocusKeeper::usable(m_focusFrom) ? m_focusFrom.data() : nullptr;
    if (!back && !m_focusFromKey.isEmpty() && parentWidget()) {
        for (QWidget *w : parentWidget()->findChildren<QWidget *>(m_focusFromKey))
            if (!back && !isAncestorOf(w) && VexarinFocusKeeper::usable(w))
                back = w;
    }
    if (back)
        back->setFocus(Qt::OtherFocusReason);
}

void VexarinSnackBarHost::place()
{
    const QWidget *window = parentWidget();
    if (!window)
        return;
    const int width = std::max(0, std::min(maxWidth, window->width() - 2 * margin));
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalSizeHint().height();
    const int left = (window->width() - width) / 2;
    int bottom = window->height() - margin;
    for (const QWidget *clear : window->findChildren<QWidget *>()) {
        if (!clear->isVisible() || !clear->property(keepClearProperty).toBool())
            continue;
        const QRect area(clear->mapTo(window, QPoint(0, 0)), clear->size());
        if (area.left() < left + width && area.right() >= left && area.bottom() >= bottom - height)
            bottom = std::min(bottom, area.top() - clearGap);
    }
    setGeometry(left, std::max(0, bottom - height), width, height);
}

void VexarinSnackBarHost::paintEvent(QPaintEvent *)
{
    // Its time runs from here: until the first paint the user has neither seen the offer nor can take it.
    if (m_unstarted)
        m_timer.start(*std::exchange(m_unstarted, std::nullopt));
    QPainter painter(this);
    m_border.fill(&painter, QRectF(rect()), palette().brush(QPalette::ToolTipBase));
}

bool VexarinSnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_showing)
        place();
    return QWidget::eventFilter(watched, event);
}

bool VexarinSnackBarHost::event(QEvent *event)
{
    // A longer text or another action label changes the height the bar needs.
    if (event->type() == QEvent::LayoutRequest && m_showing)
        place();
    return QWidget::event(event);
}
