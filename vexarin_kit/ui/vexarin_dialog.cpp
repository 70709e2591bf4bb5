#include "vexarin_kit/ui/vexarin_dialog.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int minimumDialogWidth = 280;
constexpr qreal barrierOpacity = 0.54;

// A window that a dialog blocks gets no leave from Qt once the dialog shows: what the pointer rested on would keep
// its hover look beneath the barrier (in the picture taken of the page too), beside whatever the pointer goes on to.
void leaveBeneath(QWidget *window)
{
    QList<QPointer<QWidget>> under;
    if (window->testAttribute(Qt::WA_UnderMouse))
        under.append(window);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->testAttribute(Qt::WA_UnderMouse) && w->window() == window)
            under.append(w);
    }
    // The innermost first, as Qt sends them.
    for (auto it = under.crbegin(); it != under.crend(); ++it) {
        QWidget *w = *it;
        if (!w)
            continue;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
        if (w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
            QCoreApplication::sendEvent(w, &hover);
        }
    }
}

} // namespace

VexarinDialog::VexarinDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_panel(new QWidget(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
}

VexarinDialog::~VexarinDialog()
{
    watch(false);
    if (m_closed)
        return;
    detachFromNavigators();
    const auto done = m_done;
    QTimer::singleShot(0, QCoreApplication::instance(), [done] { done.complete(QVariant()); });
}

void VexarinDialog::setContent(QWidget *content)
{
    if (content)
        m_panel->layout()->addWidget(content);
}

void VexarinDialog::setWindowInset(int inset)
{
    m_inset = std::max(0, inset);
    layoutPanel();
}

void VexarinDialog::setFillsWindow(bool on)
{
    m_fills = on;
    layoutPanel();
}

QCoro::Task<QVariant> VexarinDialog::run()
{
    m_deleteWhenClosed = true;
    // Copied before the wait: the dialog is gone by the time it ends.
    auto done = m_done;
    if (m_closed)
        deleteLater();
    else if (!m_open)
        open();
    co_return co_await done;
}

void VexarinDialog::open()
{
    if (m_open || m_closed)
        return;
    m_open = true;
    m_opener = parentWidget();
    m_window = m_opener ? m_opener->window() : nullptr;
    // Decided before the native window exists: its format follows the attribute.
    if (!testAttribute(Qt::WA_WState_Created) && m_window) {
        setAttribute(Qt::WA_TranslucentBackground, false);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    if (m_window)
        leaveBeneath(m_window);
    watch(true);
    followWindow();
    QDialog::open();
    attachToNavigators();
}

void VexarinDialog::finish(QVariant result)
{
    if (m_closed)
        return;
    m_result = std::move(result);
    done(Accepted);
}

void VexarinDialog::dismiss()
{
    if (m_closed)
        return;
    m_result = QVariant();
    done(Rejected);
}

void VexarinDialog::done(int r)
{
    if (m_closed)
        return;
    m_closed = true;
    m_open = false;
    if (!m_result)
        m_result = r == Accepted ? QVariant(true) : QVariant();
    m_hiddenWithOpener = false;
    detachFromNavigators();
    watch(false);
    QDialog::done(r);
    const QVariant result = *m_result;
    const auto completion = m_done;
    if (m_deleteWhenClosed)
        deleteLater();
    completion.complete(result);
}

QRect VexarinDialog::panelGeometry(const QRect &bounds) const
{
    const QRect area = bounds.marginsRemoved(QMargins(m_inset, m_inset, m_inset, m_inset));
    if (m_fills)
        return area;
    const int width = std::clamp(m_panel->sizeHint().width(), std::min(minimumDialogWidth, area.width()),
                                 std::max(0, area.width()));
    const int height = std::min(panelHeightFor(width), std::max(0, area.height()));
    QRect r(0, 0, width, height);
    r.moveCenter(area.center());
    return r;
}

int VexarinDialog::panelHeightFor(int width) const
{
    if (m_panel->hasHeightForWidth())
        return m_panel->heightForWidth(width);
    return m_panel->sizeHint().height();
}

bool VexarinDialog::event(QEvent *event)
{
    // Content that changes its size hint asks its parents for a new layout; the panel is placed by
    // hand, so place it again.
    if (event->type() == QEvent::LayoutRequest)
        layoutPanel();
    return QDialog::event(event);
}

void VexarinDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!testAttribute(Qt::WA_TranslucentBackground)) {
        painter.fillRect(rect(), palette().brush(QPalette::Window));
        if (!m_backdrop.isNull())
            painter.drawPixmap(QPoint(0, 0), m_backdrop);
    }
    QColor barrier = palette().color(QPalette::Shadow);
    barrier.setAlphaF(barrierOpacity);
    painter.fillRect(rect(), barrier);
    m_border.fill(&painter, QRectF(m_panel->geometry()), palette().brush(QPalette::Window));
}

void VexarinDialog::mousePressEvent(QMouseEvent *event)
{
    // Presses on the panel's own background reach here too; only the barrier dismisses.
    if (m_barrierDismissible && !m_panel->geometry().contains(event->position().toPoint())) {
        event->accept();
        dismiss();
        return;
    }
    QDialog::mousePressEvent(event);
}

void VexarinDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutPanel();
}

bool VexarinDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The opener receives these also when an ancestor (its page, its window) is hidden or shown.
    if (watched == m_opener && (event->type() == QEvent::Hide || event->type() == QEvent::Show))
        followOpener(event->type() == QEvent::Show);
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            followWindow();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void VexarinDialog::watch(bool on)
{
    for (QWidget *w : {m_window.data(), m_opener.data()}) {
        if (!w)
            continue;
        if (on)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
    }
}

void VexarinDialog::followOpener(bool shown)
{
    if (!m_open || shown != m_hiddenWithOpener)
        return;
    m_hiddenWithOpener = !shown;
    if (shown) {
        // The page behind may have changed while the dialog was away.
        m_backdrop = QPixmap();
        followWindow();
    }
    QDialog::setVisible(shown);
    for (const auto &navigator : std::as_const(m_navigators)) {
        if (navigator)
            emit navigator->currentChanged();
    }
}

void VexarinDialog::takeBackdrop()
{
    m_backdropDue = false;
    if (!m_window || testAttribute(Qt::WA_TranslucentBackground) || !m_open || m_hiddenWithOpener)
        return;
    m_backdrop = m_window->grab();
    update();
}

void VexarinDialog::followWindow()
{
    if (m_window) {
        setGeometry(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
        if (m_backdrop.isNull()) {
            takeBackdrop();
        } else if (!m_backdropDue) {
            // Once the window has laid itself out at its new size.
            m_backdropDue = true;
            QTimer::singleShot(0, this, &VexarinDialog::takeBackdrop);
        }
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    layoutPanel();
}

void VexarinDialog::layoutPanel()
{
    const QRect r = panelGeometry(rect());
    if (m_panel->geometry() != r)
        m_panel->setGeometry(r);
    // Content is clipped to the shape, so nothing shows in the cut corners.
    const QPolygon shape = m_border.path(QRectF(QPointF(0, 0), QSizeF(r.size()))).toFillPolygon().toPolygon();
    m_panel->setMask(QRegion(shape));
    update();
}

void VexarinDialog::attachToNavigators()
{
    // Every navigator up the chain sees the dialog, so that popping any of them to its first page
    // closes it and none of their pages counts as current meanwhile.
    for (VexarinNavigator *navigator = VexarinNavigator::of(this); navigator;
         navigator = VexarinNavigator::of(navigator)) {
        navigator->attach(this);
        m_navigators.append(navigator);
    }
}

void VexarinDialog::forget(VexarinNavigator *navigator)
{
    m_navigators.removeAll(navigator);
}

void VexarinDialog::detachFromNavigators()
{
    const auto navigators = std::exchange(m_navigators, {});
    for (const auto &navigator : navigators) {
        if (navigator)
            navigator->detach(this);
    }
}
