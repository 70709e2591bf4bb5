#include "vexarin_ai/features/side_panel/panel_width.h"

#include <QtGlobal>

namespace lumaroq {

namespace {
constexpr double kMinSide = 320;
}

double panelWidth(double total, double fraction)
{
    if (total - kMinSide > kMinSide)
        return qBound(kMinSide, total * fraction, total - kMinSide);
    return qBound(0.0, kMinSide, qMax(0.0, total));
}

} // namespace lumaroq
