#include "vexarin_kit/ui/vexarin_focus_keeper.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLayout>

#include <algorithm>

namespace {

// The focus the window holds, also while another window is active.
QWidget *focusIn(const QWidget *scope)
{
    return scope ? scope->window()->focusWidget() : nullptr;
}

bool inside(const QWidget *scope, const QWidget *w)
{
    return scope && w && scope->isAncestorOf(w);
}

// The widgets under scope that pass, in the order the part reads, which after earlier rebuilds is not the order of the
// focus chain (rows built again join the chain at its end): top to bottom, each line from the side its text starts.
template<typename Pass>
QList<QWidget *> inReadingOrder(QWidget *scope, Pass pass)
{
    const bool rightToLeft = scope->layoutDirection() == Qt::RightToLeft;
    QList<std::pair<QPoint, QWidget *>> placed;
    for (QWidget *w : scope->findChildren<QWidget *>()) {
        if (!pass(w))
            continue;
        const QPoint at = w->mapTo(scope, QPoint(rightToLeft ? w->width() : 0, 0));
        placed.append({QPoint(rightToLeft ? -at.x() : at.x(), at.y()), w});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QList<QWidget *> out;
    for (const auto &p : placed)
        out.append(p.second);
    return out;
}

bool inLayout(const QLayout *layout, const QWidget *w)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w || (item->layout() && inLayout(item->layout(), w)))
            return true;
    }
    return false;
}

// A layout shows the widgets added to a shown parent only once control is back in the event loop: those of the part
// are shown now, so that the focus can go to the rows just built.
void showLaidOut(QWidget *scope)
{
    for (QWidget *w : scope->findChildren<QWidget *>()) {
        QWidget *parent = w->parentWidget();
        if (w->isHidden() && !w->isWindow() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide) && parent
            && parent->isVisible() && inLayout(parent->layout(), w))
            w->show();
    }
}

bool named(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface && !iface->text(QAccessible::Name).trimmed().isEmpty();
}

} // namespace

// Watches the focused control during a change: notes that Qt took the focus from it, and lets go of the focus as the
// control is hidden, before Qt passes it down the window's focus chain.
class VexarinFocusKeeper::Handover::Watch : public QObject {
public:
    explicit Watch(Handover &handover) : m_handover(handover) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWidget *w = m_handover.m_was;
        if (watched != w)
            return false;
        switch (event->type()) {
        case QEvent::Hide:
            m_handover.m_lost = true;
            if (w->hasFocus())
                w->clearFocus();
            break;
        case QEvent::FocusAboutToChange:
        case QEvent::FocusOut:
            // Qt moves the focus of a control it disables or hides; any other move is the change's own choice.
            if (!w->isEnabled() || !w->isVisible())
                m_handover.m_lost = true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    Handover &m_handover;
};

VexarinFocusKeeper::VexarinFocusKeeper(QWidget *scope, std::function<QWidget *()> fallback)
    : QObject(scope), m_scope(scope), m_fallback(std::move(fallback))
{
    connect(qApp, &QApplication::focusChanged, this, [this] {
        // A move the keeper did not make, outside a change: the user went elsewhere.
        if (!m_open && !m_giving)
            forget();
    });
}

bool VexarinFocusKeeper::usable(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QWidget *VexarinFocusKeeper::find(const QString &key) const
{
    if (!m_scope || key.isEmpty())
        return nullptr;
    for (QWidget *w : m_scope->findChildren<QWidget *>(key))
        if (usable(w))
            return w;
    return nullptr;
}

bool VexarinFocusKeeper::focus(const QString &key)
{
    if (m_open) {
        m_open->prefer(key);
        return true;
    }
    QWidget *now = focusIn(m_scope);
    if (!m_scope || (now && !inside(m_scope, now)))
        return false;
    showLaidOut(m_scope);
    QWidget *target = find(key);
    if (!target)
        return false;
    forget();
    give(target);
    return true;
}

void VexarinFocusKeeper::give(QWidget *w)
{
    if (!w || focusIn(m_scope) == w)
        return;
    m_giving = true;
    w->setFocus(Qt::OtherFocusReason);
    m_giving = false;
}

void VexarinFocusKeeper::forget()
{
    m_wanted.clear();
    m_standIn = nullptr;
}

VexarinFocusKeeper::Handover::Handover(VexarinFocusKeeper &keeper) : m_keeper(keeper)
{
    QWidget *scope = keeper.m_scope;
    QWidget *now = focusIn(scope);
    if (keeper.m_open || !inside(scope, now))
        return;
    m_active = true;
    keeper.m_open = this;
    m_was = now;
    m_wasKey = now->objectName();
    m_carriesWish = !keeper.m_wanted.isEmpty() && keeper.m_standIn == now;
    noteNeighbours();
    m_watch = new Watch(*this);
    now->installEventFilter(m_watch);
}

VexarinFocusKeeper::Handover::~Handover()
{
    if (!m_active)
        return;
    if (m_was)
        m_was->removeEventFilter(m_watch);
    delete m_watch;
    m_keeper.m_open = nullptr;
    if (!m_keeper.m_scope)
        return;
    m_lost = m_lost || !m_was;
    QWidget *chosen = target();
    if (chosen)
        m_keeper.give(chosen);
}

QWidget *VexarinFocusKeeper::Handover::target()
{
    VexarinFocusKeeper &keeper = m_keeper;
    if (m_lost || m_carriesWish || !m_preferred.isEmpty())
        showLaidOut(keeper.m_scope);
    if (QWidget *made = keeper.find(m_preferred)) {
        keeper.forget();
        return made;
    }
    if (m_carriesWish) {
        if (QWidget *back = keeper.find(keeper.m_wanted)) {
            keeper.forget();
            return back;
        }
    }
    if (!m_lost) {
        // Still on its control, or moved on purpose; a wish goes on with the control that stands in.
        if (m_carriesWish)
            keeper.m_standIn = focusIn(keeper.m_scope);
        return nullptr;
    }
    if (usable(m_was))
        return m_was;
    QWidget *chosen = keeper.find(m_wasKey);
    if (chosen) {
        if (m_carriesWish)
            keeper.m_standIn = chosen;
        return chosen;
    }
    if (keeper.m_fallback) {
        QWidget *fallback = keeper.m_fallback();
        if (usable(fallback) && (fallback == keeper.m_scope || inside(keeper.m_scope, fallback)))
            chosen = fallback;
    }
    if (!chosen)
        chosen = neighbour();
    if (!chosen)
        chosen = inReadingOrder(keeper.m_scope, [](QWidget *w) { return usable(w) && !w->objectName().isEmpty(); })
                     .value(0);
    if (!chosen)
        chosen = inReadingOrder(keeper.m_scope, [](QWidget *w) { return w->isVisible() && named(w); }).value(0);
    if (!m_carriesWish && !m_wasKey.isEmpty())
        keeper.m_wanted = m_wasKey;
    if (!keeper.m_wanted.isEmpty())
        keeper.m_standIn = chosen;
    return chosen;
}

void VexarinFocusKeeper::Handover::noteNeighbours()
{
    const QList<QWidget *> controls = inReadingOrder(m_keeper.m_scope, [this](QWidget *w) {
        return w == m_was || (usable(w) && !w->objectName().isEmpty());
    });
    for (QWidget *w : controls) {
        if (w == m_was)
            m_at = int(m_keys.size());
        m_keys.append(w->objectName());
    }
}

QWidget *VexarinFocusKeeper::Handover::neighbour()
{
    if (m_at < 0)
        return nullptr;
    const bool doneItsWork = m_was && m_was->isVisible() && !m_was->isEnabled();
    const auto look = [&](int step) -> QWidget * {
        for (int i = m_at + step; i >= 0 && i < m_keys.size(); i += step)
            if (QWidget *w = m_keeper.find(m_keys[i]))
                return w;
        return nullptr;
    };
    const int first = doneItsWork ? -1 : 1;
    if (QWidget *w = look(first))
        return w;
    return look(-first);
}

namespace {

// Gives its widget the focus when it shows, unless the focus moves first.
class FocusWhenShown : public QObject {
public:
    static constexpr const char *key = "vexarin-focus-when-shown";

    explicit FocusWhenShown(QWidget *w) : QObject(w), m_widget(w)
    {
        setObjectName(QString::fromLatin1(key));
        w->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] {
            m_widget->removeEventFilter(this);
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show && m_widget->isVisible()) {
            m_widget->removeEventFilter(this);
            disconnect(qApp, nullptr, this, nullptr);
            m_widget->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

void vexarinFocusWhenShown(QWidget *w)
{
    if (!w)
        return;
    const QString key = QString::fromLatin1(FocusWhenShown::key);
    for (QObject *earlier : w->findChildren<QObject *>(key, Qt::FindDirectChildrenOnly))
        delete earlier;
    if (w->isVisible())
        w->setFocus(Qt::OtherFocusReason);
    else
        new FocusWhenShown(w);
}
