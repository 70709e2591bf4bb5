#include "vexarin_auth/ui/vexarin_wrap_row.h"

#include <QBoxLayout>
#include <QResizeEvent>

VexarinWrapRow::VexarinWrapRow(int spacing, QWidget *parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_spacing(spacing)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_layout->addStretch(1);
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void VexarinWrapRow::addWidget(QWidget *widget)
{
    m_items.append(widget);
    m_layout->insertWidget(m_layout->count() - 1, widget, 0, Qt::AlignCenter);
    updateGeometry();
}

bool VexarinWrapRow::wrapped() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

int VexarinWrapRow::rowWidth() const
{
    int w = 0;
    int shown = 0;
    for (QWidget *item : m_items) {
        if (item->isHidden())
            continue;
        w += item->sizeHint().width();
        ++shown;
    }
    return w + std::max(0, shown - 1) * m_spacing;
}

int VexarinWrapRow::heightForWidth(int width) const
{
    int row = 0;
    int column = 0;
    int shown = 0;
    for (QWidget *item : m_items) {
        if (item->isHidden())
            continue;
        row = std::max(row, item->sizeHint().height());
        column += item->sizeHint().height();
        ++shown;
    }
    if (rowWidth() <= width)
        return row;
    return column + std::max(0, shown - 1) * m_spacing;
}

QSize VexarinWrapRow::sizeHint() const
{
    return QSize(rowWidth(), heightForWidth(rowWidth()));
}

QSize VexarinWrapRow::minimumSizeHint() const
{
    int w = 0;
    for (QWidget *item : m_items) {
        if (!item->isHidden())
            w = std::max(w, item->minimumSizeHint().width());
    }
    return QSize(w, heightForWidth(w));
}

void VexarinWrapRow::arrange(int width)
{
    const auto direction = rowWidth() <= width ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        updateGeometry();
    }
}

void VexarinWrapRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}
