#include "vexarin_kit/ui/vexarin_navigator.h"

#include "vexarin_kit/ui/vexarin_dialog.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Like QWidget::isAncestorOf, but also across windows: a dialog's parent is the widget it was
// opened from.
bool holds(const QWidget *ancestor, const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

void completeLater(const VexarinSharedFuture<QVariant> &done)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [done] { done.complete(QVariant()); });
}

} // namespace

VexarinNavigator::VexarinNavigator(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
}

VexarinNavigator::~VexarinNavigator()
{
    // The pages and the dialogs opened from them die with the stack below, when this object is half
    // gone: neither their destroyed signals nor the dialogs may reach it then.
    for (const Page &page : std::as_const(m_pages)) {
        disconnect(page.destroyed);
        completeLater(page.done);
    }
    m_pages.clear();
    for (const auto &dialog : std::as_const(m_dialogs)) {
        if (dialog)
            dialog->forget(this);
    }
    m_dialogs.clear();
}

VexarinNavigator *VexarinNavigator::of(const QWidget *w)
{
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto *navigator = qobject_cast<const VexarinNavigator *>(p))
            return const_cast<VexarinNavigator *>(navigator);
    }
    return nullptr;
}

QCoro::Task<QVariant> VexarinNavigator::push(QWidget *page)
{
    // Taken before the first suspension; nothing of this navigator is touched afterwards.
    auto done = add(page);
    co_return co_await done;
}

QCoro::Task<QVariant> VexarinNavigator::pushBelow(QWidget *page, const QWidget *above)
{
    const qsizetype at = indexOf(above);
    auto done = add(page, at >= 1 ? at : -1);
    co_return co_await done;
}

qsizetype VexarinNavigator::indexOf(const QWidget *page) const
{
    if (!page)
        return -1;
    const auto it = std::find_if(m_pages.cbegin(), m_pages.cend(), [page](const Page &p) { return p.widget == page; });
    return it == m_pages.cend() ? -1 : it - m_pages.cbegin();
}

VexarinSharedFuture<QVariant> VexarinNavigator::add(QWidget *page, qsizetype at)
{
    auto done = VexarinSharedFuture<QVariant>::pending();
    if (!page || indexOf(page) >= 0) {
        done.complete(QVariant());
        return done;
    }
    if (at >= 1 && at < m_pages.size()) {
        // Beneath the top, which stays shown and keeps the focus.
        Page entry;
        entry.widget = page;
        entry.done = done;
        entry.destroyed = connect(page, &QObject::destroyed, this, &VexarinNavigator::pageDestroyed);
        m_pages.insert(at, entry);
        m_stack->addWidget(page);
        return done;
    }
    QWidget *focus = QApplication::focusWidget();
    // Focus elsewhere in the window (a sidebar beside the navigator) stays where it is.
    const bool focusHere = focusIsHere();
    if (!m_pages.isEmpty()) {
        Page &below = m_pages.last();
        below.focus = focus && holds(below.widget, focus) ? focus : nullptr;
    }
    Page entry;
    entry.widget = page;
    entry.done = done;
    entry.destroyed = connect(page, &QObject::destroyed, this, &VexarinNavigator::pageDestroyed);
    m_pages.append(entry);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // The first page is where the navigator starts, not a navigation: it takes no focus.
    if (m_pages.size() > 1 && focusHere && !(focus && holds(page, focus)))
        page->setFocus(Qt::OtherFocusReason);
    emit currentChanged();
    return done;
}

bool VexarinNavigator::pop(QVariant result)
{
    if (!canPop())
        return false;
    const QPointer<QWidget> target = m_pages.last().widget;
    closeDialogsOver({m_pages.last()});
    // A dialog's awaiting code runs as it closes and may have changed the stack: pop nothing else.
    if (!canPop() || current() != target)
        return false;
    const bool moveFocus = focusIsHere();
    const QList<Page> taken = takeFrom(m_pages.size() - 1);
    revealTop(moveFocus);
    emit currentChanged();
    for (const Page &page : taken)
        page.done.complete(result);
    return true;
}

void VexarinNavigator::popToFirst()
{
    const QList<QPointer<VexarinDialog>> open = m_dialogs;
    for (const auto &dialog : open) {
        if (dialog)
            dialog->dismiss();
    }
    if (!canPop())
        return;
    const bool moveFocus = focusIsHere();
    const QList<Page> taken = takeFrom(1);
    revealTop(moveFocus);
    emit currentChanged();
    // The top page learns first that it has gone, as if popped one by one.
    for (auto it = taken.crbegin(); it != taken.crend(); ++it)
        it->done.complete(QVariant());
}

void VexarinNavigator::popToFirstKeeping(const QWidget *kept)
{
    const qsizetype at = indexOf(kept);
    if (at < 1) {
        popToFirst();
        return;
    }
    const QList<QPointer<VexarinDialog>> open = m_dialogs;
    for (const auto &dialog : open) {
        if (dialog && !holds(kept, dialog))
            dialog->dismiss();
    }
    // A dialog's awaiting code runs as it closes and may have changed the stack.
    const qsizetype still = indexOf(kept);
    if (still < 1)
        return;
    const bool wasTop = still == m_pages.size() - 1;
    const bool moveFocus = focusIsHere();
    QList<Page> taken = m_pages.mid(1);
    const Page keep = taken.takeAt(still - 1);
    m_pages = {m_pages.first(), keep};
    release(taken);
    if (taken.isEmpty())
        return;
    // The kept page keeps the focus it has when nothing lay over it.
    if (!wasTop)
        revealTop(moveFocus);
    emit currentChanged();
    for (auto it = taken.crbegin(); it != taken.crend(); ++it)
        it->done.complete(QVariant());
}

bool VexarinNavigator::isCurrent(const QWidget *w) const
{
    const bool dialogShown = std::any_of(m_dialogs.cbegin(), m_dialogs.cend(), [](const auto &dialog) {
        return dialog && dialog->isOpen() && !dialog->isHiddenWithOpener();
    });
    if (!w || m_pages.isEmpty() || dialogShown)
        return false;
    const QWidget *top = m_pages.last().widget;
    return top && (w == top || top->isAncestorOf(w));
}

QWidget *VexarinNavigator::current() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.last().widget.data();
}

QList<VexarinNavigator::Page> VexarinNavigator::takeFrom(qsizetype index)
{
    QList<Page> taken = m_pages.mid(index);
    m_pages.remove(index, m_pages.size() - index);
    release(taken);
    return taken;
}

void VexarinNavigator::release(const QList<Page> &taken)
{
    for (const Page &page : taken) {
        disconnect(page.destroyed);
        if (page.widget) {
            m_stack->removeWidget(page.widget);
            page.widget->hide();
            page.widget->deleteLater();
        }
    }
}

bool VexarinNavigator::focusIsHere() const
{
    const QWidget *focus = QApplication::focusWidget();
    return !focus || holds(this, focus);
}

void VexarinNavigator::revealTop(bool moveFocus)
{
    if (m_pages.isEmpty())
        return;
    const Page &top = m_pages.last();
    if (!top.widget)
        return;
    m_stack->setCurrentWidget(top.widget);
    if (!moveFocus)
        return;
    if (top.focus)
        top.focus->setFocus(Qt::OtherFocusReason);
    else
        top.widget->setFocus(Qt::OtherFocusReason);
}

void VexarinNavigator::pageDestroyed(QObject *page)
{
    const auto it = std::find_if(m_pages.begin(), m_pages.end(),
                                 [page](const Page &p) { return p.widget.data() == page || p.widget.isNull(); });
    if (it == m_pages.end())
        return;
    const bool wasTop = it == m_pages.end() - 1;
    const VexarinSharedFuture<QVariant> done = it->done;
    m_pages.erase(it);
    if (wasTop) {
        revealTop(focusIsHere());
        emit currentChanged();
    }
    done.complete(QVariant());
}

void VexarinNavigator::closeDialogsOver(const QList<Page> &pages)
{
    const QList<QPointer<VexarinDialog>> open = m_dialogs;
    for (const auto &dialog : open) {
        if (!dialog)
            continue;
        for (const Page &page : pages) {
            if (page.widget && holds(page.widget, dialog)) {
                dialog->dismiss();
                break;
            }
        }
    }
}

void VexarinNavigator::attach(VexarinDialog *dialog)
{
    if (!dialog || m_dialogs.contains(dialog))
        return;
    m_dialogs.append(dialog);
    emit currentChanged();
}

void VexarinNavigator::detach(VexarinDialog *dialog)
{
    const auto removed = m_dialogs.removeAll(dialog) + m_dialogs.removeAll(nullptr);
    if (removed > 0)
        emit currentChanged();
}
