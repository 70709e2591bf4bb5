#include "plicora/plicora_codec.h"

#include "plicora/plicora_format_error.h"

#include <QMetaType>
#include <QVariantList>
#include <QVariantMap>

namespace {

bool isNone(const QVariant &value)
{
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

bool isMap(const QVariant &value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
}

QVariantMap mapOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return value.toMap();
}

// A word of an enumeration: only a text that is one of the known words counts.
QString wordOf(const QVariant &value)
{
    return isText(value) ? value.toString() : QString();
}

bool flagOf(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

PlicoraSupportLevel supportLevelOf(const QVariant &value)
{
    const QString word = wordOf(value);
    if (word == QLatin1String("unsupported"))
        return PlicoraSupportLevel::unsupported;
    if (word == QLatin1String("availableNoHinge"))
        return PlicoraSupportLevel::availableNoHinge;
    if (word == QLatin1String("available"))
        return PlicoraSupportLevel::available;
    return PlicoraSupportLevel::unknown;
}

HingeStatus statusOf(const QVariant &value)
{
    const QString word = wordOf(value);
    if (word == QLatin1String("closed"))
        return HingeStatus::closed;
    if (word == QLatin1String("partiallyOpen"))
        return HingeStatus::partiallyOpen;
    if (word == QLatin1String("fullyOpen"))
        return HingeStatus::fullyOpen;
    return HingeStatus::unknown;
}

SizeClass sizeClassOf(const QVariant &value)
{
    const QString word = wordOf(value);
    if (word == QLatin1String("compact"))
        return SizeClass::compact;
    if (word == QLatin1String("regular"))
        return SizeClass::regular;
    return SizeClass::unspecified;
}

ReservedRegionKind kindOf(const QVariant &value)
{
    const QString word = wordOf(value);
    if (word == QLatin1String("division"))
        return ReservedRegionKind::division;
    if (word == QLatin1String("occlusion"))
        return ReservedRegionKind::occlusion;
    return ReservedRegionKind::unknown;
}

// None for a missing number; a value of another kind fails the whole read.
std::optional<double> optNumber(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (isNone(value))
        return std::nullopt;
    if (!isNumber(value))
        throw PlicoraFormatError(QStringLiteral("snapshot member \"%1\" is not a number").arg(QLatin1String(key)));
    return value.toDouble();
}

std::optional<ReservedRegion> regionOf(const QVariantMap &map)
{
    // All four numbers are checked before an element is skipped, so that a wrong kind anywhere fails.
    const auto left = optNumber(map, "left");
    const auto top = optNumber(map, "top");
    const auto width = optNumber(map, "width");
    const auto height = optNumber(map, "height");
    if (!left || !top || !width || !height)
        return std::nullopt;
    ReservedRegion region;
    region.kind = kindOf(map.value(QStringLiteral("kind")));
    region.rect = QRectF(*left, *top, *width, *height);
    region.active = flagOf(map.value(QStringLiteral("active")));
    return region;
}

} // namespace

PlicoraData PlicoraCodec::decodeSnapshot(const QVariant &snapshot)
{
    if (isNone(snapshot))
        return PlicoraData::unsupported();
    if (!isMap(snapshot))
        throw PlicoraFormatError(QStringLiteral("a snapshot is not a map"));
    const QVariantMap map = mapOf(snapshot);

    PlicoraData data;
    data.capabilities.supportLevel = supportLevelOf(map.value(QStringLiteral("supportLevel")));
    data.capabilities.isPlicora = flagOf(map.value(QStringLiteral("isPlicora")));
    data.capabilities.hingeApiPresent = flagOf(map.value(QStringLiteral("hingeApiPresent")));
    data.capabilities.regionApiPresent = flagOf(map.value(QStringLiteral("regionApiPresent")));
    data.capabilities.angleUnitVerified = flagOf(map.value(QStringLiteral("angleUnitVerified")));

    const QVariant strategy = map.value(QStringLiteral("strategy"));
    if (isNone(strategy))
        data.capabilities.strategy = QStringLiteral("none");
    else if (isText(strategy))
        data.capabilities.strategy = strategy.toString();
    else
        throw PlicoraFormatError(QStringLiteral("snapshot member \"strategy\" is not a text"));

    data.status = statusOf(map.value(QStringLiteral("status")));
    data.angle = optNumber(map, "angleDegrees");

    const QVariant regions = map.value(QStringLiteral("regions"));
    if (regions.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant &element : regions.toList()) {
            if (!isMap(element))
                continue;
            if (auto region = regionOf(mapOf(element)))
                data.regions.append(*region);
        }
    }

    data.horizontalSizeClass = sizeClassOf(map.value(QStringLiteral("horizontalSizeClass")));
    data.verticalSizeClass = sizeClassOf(map.value(QStringLiteral("verticalSizeClass")));
    return data;
}
