#include "plicora/plicora_capabilities.h"

namespace {
QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString PlicoraCapabilities::toString() const
{
    return QStringLiteral("PlicoraCapabilities(") + ::toString(supportLevel) + QStringLiteral(", isPlicora: ")
        + flagText(isPlicora) + QStringLiteral(", hingeApi: ") + flagText(hingeApiPresent)
        + QStringLiteral(", regionApi: ") + flagText(regionApiPresent) + QStringLiteral(", angleVerified: ")
        + flagText(angleUnitVerified) + QStringLiteral(", strategy: ") + strategy + QLatin1Char(')');
}
