#include "vexarin_kit/ui/vexarin_sheet.h"

#include <QLayout>

#include <algorithm>

VexarinSheet::VexarinSheet(QWidget *parent)
    : VexarinDialog(parent)
{
    panel()->layout()->setContentsMargins(0, 0, 0, 0);
    panel()->layout()->setSpacing(0);
}

void VexarinSheet::setHeightFraction(std::optional<qreal> fraction)
{
    if (fraction && !(*fraction > 0.0))
        fraction.reset();
    m_heightFraction = fraction ? std::optional<qreal>(std::min<qreal>(*fraction, 1.0)) : std::nullopt;
    layoutPanel();
}

QRect VexarinSheet::panelGeometry(const QRect &bounds) const
{
    const int width = std::min(bounds.width(), maxWidth);
    const int tallest = std::max(0, bounds.height() - windowInset());
    const int height = m_heightFraction ? qRound(bounds.height() * *m_heightFraction)
                                        : std::min(panelHeightFor(width), tallest);
    QRect r(0, 0, width, height);
    r.moveBottom(bounds.bottom());
    r.moveLeft(bounds.left() + (bounds.width() - width) / 2);
    return r;
}
