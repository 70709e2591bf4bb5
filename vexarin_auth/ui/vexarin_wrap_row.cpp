#include "vexarin_auth/ui/vexarin_wrap_row.h"

#include <QLayout>
#include <QStyle>
#include <QWidgetItem>

#include <algorithm>

// Lays its items out side by side when they fit the width, else one a line; each line is centred.
// The height depends on the width, so the layout answers height-for-width and the enclosing
// layouts give the row the lines it needs.
class VexarinWrapRowLayout : public QLayout {
public:
    VexarinWrapRowLayout(QWidget *parent, int spacing) : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(spacing);
    }
    ~VexarinWrapRowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        const int w = rowWidth() + m.left() + m.right();
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSize() const override
    {
        int w = 0;
        for (QLayoutItem *item : visibleItems())
            w = std::max(w, item->minimumSize().width());
        const QMargins m = contentsMargins();
        w += m.left() + m.right();
        return QSize(w, heightForWidth(w));
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    bool wrapped() const { return m_wrapped; }

private:
    QList<QLayoutItem *> visibleItems() const
    {
        QList<QLayoutItem *> shown;
        for (QLayoutItem *item : m_items) {
            if (!item->isEmpty())
                shown.append(item);
        }
        return shown;
    }

    int rowWidth() const
    {
        const QList<QLayoutItem *> shown = visibleItems();
        int w = 0;
        for (QLayoutItem *item : shown)
            w += item->sizeHint().width();
        return w + std::max<int>(0, int(shown.size()) - 1) * spacing();
    }

    // Mirrors a place in right-to-left, so the first item stands at the start of the line.
    QRect visual(const QRect &area, const QRect &r) const
    {
        const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
        return QStyle::visualRect(direction, area, r);
    }

    // Returns the height the items take in `rect`; places them there when `place` is set.
    int arrange(const QRect &rect, bool place) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        const QList<QLayoutItem *> shown = visibleItems();
        const bool oneLine = rowWidth() <= area.width();
        if (place)
            m_wrapped = !oneLine && shown.size() > 1;
        int height = 0;
        if (oneLine) {
            for (QLayoutItem *item : shown)
                height = std::max(height, item->sizeHint().height());
            int x = area.x() + (area.width() - rowWidth()) / 2;
            for (QLayoutItem *item : shown) {
                const QSize size = item->sizeHint();
                if (place)
                    item->setGeometry(visual(area, QRect(QPoint(x, area.y() + (height - size.height()) / 2), size)));
                x += size.width() + spacing();
            }
        } else {
            int y = area.y();
            for (QLayoutItem *item : shown) {
                const int w = std::min(item->sizeHint().width(), area.width());
                const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
                if (place)
                    item->setGeometry(QRect(area.x() + (area.width() - w) / 2, y, w, h));
                y += h + spacing();
            }
            height = y - area.y() - (shown.isEmpty() ? 0 : spacing());
        }
        const QMargins m = contentsMargins();
        return height + m.top() + m.bottom();
    }

    QList<QLayoutItem *> m_items;
    mutable bool m_wrapped = false;
};

VexarinWrapRow::VexarinWrapRow(int spacing, QWidget *parent)
    : QWidget(parent), m_layout(new VexarinWrapRowLayout(this, spacing))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void VexarinWrapRow::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
    updateGeometry();
}

bool VexarinWrapRow::wrapped() const
{
    return m_layout->wrapped();
}
