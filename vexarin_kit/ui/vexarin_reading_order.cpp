#include "vexarin_kit/ui/vexarin_reading_order.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

QWidget *focusTargetOf(QWidget *widget)
{
    QWidget *target = widget;
    while (QWidget *next = target->focusProxy())
        target = next;
    return target;
}

// A stop of Tab's, as Qt's own walk through the chain decides it: the policy of the widget its focus goes to.
bool takesTabStop(QWidget *widget)
{
    return (focusTargetOf(widget)->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The shown children of a widget, in rows from the top and within a row from the start.
std::vector<QWidget *> childrenInReadingOrder(QWidget *parent)
{
    struct Child {
        QWidget *widget;
        QRect rect;
    };
    std::vector<Child> children;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && !child->isHidden())
            children.push_back({child, child->geometry()});
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const Child &a, const Child &b) { return a.rect.top() < b.rect.top(); });
    const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
    std::vector<QWidget *> order;
    order.reserve(children.size());
    for (auto row = children.begin(); row != children.end();) {
        // A row: every child that starts above the lowest bottom of the row so far.
        int bottom = row->rect.top() + row->rect.height();
        auto end = std::next(row);
        for (; end != children.end() && end->rect.top() < bottom; ++end)
            bottom = std::max(bottom, end->rect.top() + end->rect.height());
        std::stable_sort(row, end, [rtl](const Child &a, const Child &b) {
            return rtl ? a.rect.x() + a.rect.width() > b.rect.x() + b.rect.width() : a.rect.x() < b.rect.x();
        });
        for (auto it = row; it != end; ++it)
            order.push_back(it->widget);
        row = end;
    }
    return order;
}

void collectTabStops(QWidget *widget, QList<QWidget *> &out)
{
    for (QWidget *child : childrenInReadingOrder(widget)) {
        if (takesTabStop(child))
            out.append(child);
        // A compound (a view whose focus goes to a part of its own) orders its parts itself.
        if (QWidget *proxy = child->focusProxy(); proxy && child->isAncestorOf(proxy))
            continue;
        collectTabStops(child, out);
    }
}

} // namespace

QList<QWidget *> vexarinReadingOrder(QWidget *root)
{
    QList<QWidget *> order;
    if (!root)
        return order;
    if (!root->isWindow() && takesTabStop(root))
        order.append(root);
    if (QWidget *proxy = root->focusProxy(); proxy && root->isAncestorOf(proxy) && !root->isWindow())
        return order;
    collectTabStops(root, order);
    return order;
}

QList<QWidget *> vexarinFollowReadingOrder(QWidget *window)
{
    if (!window)
        return {};
    const QList<QWidget *> order = vexarinReadingOrder(window->window());
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return order;
}
