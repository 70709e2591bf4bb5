#include "vexarin_kit/fold/vexarin_readable_width.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

VexarinReadableWidth::VexarinReadableWidth(QWidget *content, QMargins padding, int widthReduction, QWidget *parent)
    : QWidget(parent), m_content(content), m_padding(padding), m_widthReduction(widthReduction)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (m_content)
        layout->addWidget(m_content);
    updateMargins();
}

QMarginsF VexarinReadableWidth::insetsFor(qreal width)
{
    if (!std::isfinite(width))
        return {};
    const qreal side = std::max<qreal>(0, (width - maxWidth) / 2);
    return QMarginsF(side, 0, side, 0);
}

void VexarinReadableWidth::updateMargins()
{
    const QMarginsF insets = insetsFor(width() - m_widthReduction);
    // An odd excess splits into a floor and a ceiling, so the content is never wider than allowed.
    const QMargins sides(int(std::floor(insets.left())), 0, int(std::ceil(insets.right())), 0);
    layout()->setContentsMargins(m_padding + sides);
}

void VexarinReadableWidth::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMargins();
}
