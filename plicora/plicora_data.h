#pragma once

#include "plicora/plicora_capabilities.h"
#include "plicora/plicora_display_feature.h"
#include "plicora/plicora_enums.h"
#include "plicora/reserved_region.h"

#include <QList>
#include <QString>

#include <optional>

// One snapshot of the device's posture.
struct PlicoraData {
    PlicoraCapabilities capabilities;
    HingeStatus status = HingeStatus::unknown;
    std::optional<double> angle;          // degrees
    QList<ReservedRegion> regions;        // in the platform's order
    PlicoraDisplayFeatures displayFeatures; // empty as read; the provider fills it
    SizeClass horizontalSizeClass = SizeClass::unspecified;
    SizeClass verticalSizeClass = SizeClass::unspecified;

    // What every read gives where the platform reports nothing.
    static const PlicoraData &unsupported();

    PlicoraData copyWith(PlicoraDisplayFeatures features) const;

    // The aspects in which this snapshot differs from another: an angle counts as changed only
    // when one of the two is missing or they differ by more than half a degree.
    PlicoraAspects changedAspects(const PlicoraData &other) const;

    friend bool operator==(const PlicoraData &, const PlicoraData &) = default;
    QString toString() const;
};
