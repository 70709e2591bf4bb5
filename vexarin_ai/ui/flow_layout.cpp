#include "vexarin_ai/ui/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace lumaroq {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int height = arrange(rect, true);
    // Boxes above ask the width-less size hint: the wrapped height reaches them as the minimum.
    if (QWidget *owner = parentWidget(); owner && owner->minimumHeight() != height)
        owner->setMinimumHeight(height);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Right to left, the lines start at the right, as a box layout's do.
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    QList<std::pair<QLayoutItem *, QRect>> row;
    const auto placeRow = [&] {
        if (!apply || row.isEmpty())
            return;
        const int used = row.last().second.right() + 1 - area.x();
        const int shift = m_centred ? std::max(0, (area.width() - used) / 2) : 0;
        for (auto &[item, geometry] : row)
            item->setGeometry(QStyle::visualRect(direction, area, geometry.translated(shift, 0)));
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            placeRow();
            x = area.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        row.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + m_gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    placeRow();
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace lumaroq
