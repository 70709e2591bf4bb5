#include "vexarin_kit/ui/vexarin_focus_guide.h"

#include "vexarin_kit/ui/vexarin_reading_order.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>

namespace {

// The scroll areas whose content holds the widget, innermost first.
QList<QScrollArea *> scrollAreasAround(const QWidget *widget)
{
    QList<QScrollArea *> areas;
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(widget))
            areas.append(area);
    }
    return areas;
}

QRect rectInViewport(const QScrollArea *area, const QWidget *widget)
{
    return {widget->mapTo(area->viewport(), QPoint()), widget->size()};
}

// Taller than the view and partly in it: the widget shows its own place (a caret, a row) within itself.
bool spansViewport(const QRect &rect, const QRect &view)
{
    return rect.height() > view.height() && rect.top() < view.bottom() && rect.bottom() > view.top();
}

bool shownIn(const QScrollArea *area, const QWidget *widget)
{
    const QRect rect = rectInViewport(area, widget);
    const QRect view = area->viewport()->rect();
    return view.contains(rect) || spansViewport(rect, view);
}

bool standsFor(const QWidget *entry, const QWidget *focus)
{
    if (entry == focus)
        return true;
    const QWidget *proxy = entry->focusProxy();
    return proxy && (proxy == focus || entry->isAncestorOf(focus));
}

} // namespace

VexarinFocusGuide &VexarinFocusGuide::instance()
{
    static QPointer<VexarinFocusGuide> guide;
    if (!guide)
        guide = new VexarinFocusGuide(QCoreApplication::instance());
    return *guide;
}

VexarinFocusGuide::VexarinFocusGuide(QObject *parent) : QObject(parent)
{
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_keys = VexarinKeyRouter::instance().add([this](const QKeyEvent &key) {
        // The keys Qt moves the focus with; with Ctrl or Alt they belong to the control.
        if (key.type() != QEvent::KeyPress || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier)))
            beforeTab(false);
        else if (key.key() == Qt::Key_Tab)
            beforeTab(true);
        return false;
    });
}

VexarinFocusGuide::~VexarinFocusGuide()
{
    m_keys.reset();
    if (auto *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void VexarinFocusGuide::bringIntoView(QWidget *widget)
{
    if (!widget)
        return;
    // A field gives its caret's place; Qt's areas bring that into view rather than the whole field.
    const bool caret = widget->inputMethodQuery(Qt::ImCursorRectangle) != widget->QWidget::inputMethodQuery(Qt::ImCursorRectangle);
    for (QScrollArea *area : scrollAreasAround(widget)) {
        if (!caret && spansViewport(rectInViewport(area, widget), area->viewport()->rect()))
            continue;
        area->ensureWidgetVisible(widget);
    }
}

bool VexarinFocusGuide::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            if (widget->hasFocus())
                bringIntoView(widget);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void VexarinFocusGuide::beforeTab(bool forward)
{
    // A popup takes the keys; the window under it keeps its focus.
    if (QApplication::activePopupWidget())
        return;
    QWidget *focus = QApplication::focusWidget();
    QWidget *window = focus ? focus->window() : QApplication::activeWindow();
    if (!window)
        return;
    const QList<QWidget *> order = vexarinFollowReadingOrder(window);
    if (!focus || order.size() < 2)
        return;

    // Where Qt's walk through the chain, now in reading order, goes from here.
    qsizetype at = -1;
    for (qsizetype i = 0; i < order.size() && at < 0; ++i)
        if (standsFor(order[i], focus))
            at = i;
    if (at < 0)
        return;
    const qsizetype n = order.size(), step = forward ? 1 : n - 1;
    qsizetype to = (at + step) % n;
    while (to != at && !order[to]->isEnabled())
        to = (to + step) % n;
    if (to == at)
        return;

    // The outermost area it enters: one that the focus is not in already.
    QScrollArea *entered = nullptr;
    for (QScrollArea *area : scrollAreasAround(order[to])) {
        if (area->isAncestorOf(focus))
            break;
        entered = area;
    }
    if (!entered || shownIn(entered, order[to]))
        return;
    // The area's controls follow one another in reading order; the first of them in view in this direction.
    for (qsizetype k = to; entered->widget()->isAncestorOf(order[k]); k = (k + step) % n) {
        if (order[k]->isEnabled() && shownIn(entered, order[k])) {
            if (forward)
                QWidget::setTabOrder(order[at], order[k]);
            else
                QWidget::setTabOrder(order[k], order[at]);
            return;
        }
        if ((k + step) % n == to)
            return;
    }
}
