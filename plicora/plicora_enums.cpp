#include "plicora/plicora_enums.h"

QString toString(PlicoraSupportLevel level)
{
    switch (level) {
    case PlicoraSupportLevel::unsupported: return QStringLiteral("unsupported");
    case PlicoraSupportLevel::availableNoHinge: return QStringLiteral("availableNoHinge");
    case PlicoraSupportLevel::available: return QStringLiteral("available");
    case PlicoraSupportLevel::unknown: break;
    }
    return QStringLiteral("unknown");
}

QString toString(HingeStatus status)
{
    switch (status) {
    case HingeStatus::closed: return QStringLiteral("closed");
    case HingeStatus::partiallyOpen: return QStringLiteral("partiallyOpen");
    case HingeStatus::fullyOpen: return QStringLiteral("fullyOpen");
    case HingeStatus::unknown: break;
    }
    return QStringLiteral("unknown");
}

QString toString(ReservedRegionKind kind)
{
    switch (kind) {
    case ReservedRegionKind::division: return QStringLiteral("division");
    case ReservedRegionKind::occlusion: return QStringLiteral("occlusion");
    case ReservedRegionKind::unknown: break;
    }
    return QStringLiteral("unknown");
}

QString toString(SizeClass sizeClass)
{
    switch (sizeClass) {
    case SizeClass::compact: return QStringLiteral("compact");
    case SizeClass::regular: return QStringLiteral("regular");
    case SizeClass::unspecified: break;
    }
    return QStringLiteral("unspecified");
}

QString toString(DisplayFeatureBridgeMode mode)
{
    switch (mode) {
    case DisplayFeatureBridgeMode::none: break;
    case DisplayFeatureBridgeMode::cutoutsOnly: return QStringLiteral("cutoutsOnly");
    case DisplayFeatureBridgeMode::full: return QStringLiteral("full");
    }
    return QStringLiteral("none");
}

QString toString(PlicoraAspect aspect)
{
    switch (aspect) {
    case PlicoraAspect::capabilities: break;
    case PlicoraAspect::status: return QStringLiteral("status");
    case PlicoraAspect::angle: return QStringLiteral("angle");
    case PlicoraAspect::regions: return QStringLiteral("regions");
    case PlicoraAspect::displayFeatures: return QStringLiteral("displayFeatures");
    case PlicoraAspect::sizeClasses: return QStringLiteral("sizeClasses");
    }
    return QStringLiteral("capabilities");
}
