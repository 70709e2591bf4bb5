#include "plicora/plicora_data.h"

#include <cmath>

const PlicoraData &PlicoraData::unsupported()
{
    static const PlicoraData data;
    return data;
}

PlicoraData PlicoraData::copyWith(PlicoraDisplayFeatures features) const
{
    PlicoraData copy = *this;
    copy.displayFeatures = std::move(features);
    return copy;
}

PlicoraAspects PlicoraData::changedAspects(const PlicoraData &other) const
{
    PlicoraAspects changed;
    if (capabilities != other.capabilities)
        changed.insert(PlicoraAspect::capabilities);
    if (status != other.status)
        changed.insert(PlicoraAspect::status);
    if (angle.has_value() != other.angle.has_value()
        || (angle && other.angle && std::abs(*angle - *other.angle) > 0.5))
        changed.insert(PlicoraAspect::angle);
    if (regions != other.regions)
        changed.insert(PlicoraAspect::regions);
    if (displayFeatures != other.displayFeatures)
        changed.insert(PlicoraAspect::displayFeatures);
    if (horizontalSizeClass != other.horizontalSizeClass || verticalSizeClass != other.verticalSizeClass)
        changed.insert(PlicoraAspect::sizeClasses);
    return changed;
}

QString PlicoraData::toString() const
{
    const QString angleText = angle ? QString::number(*angle) : QStringLiteral("none");
    return QStringLiteral("PlicoraData(%1, angle: %2°, regions: %3, features: %4)")
        .arg(::toString(status), angleText)
        .arg(regions.size())
        .arg(displayFeatures.size());
}
