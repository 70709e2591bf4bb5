#pragma once

#include "plicora/plicora_enums.h"

#include <QString>

// How well the platform reports the device's posture.
struct PlicoraCapabilities {
    PlicoraSupportLevel supportLevel = PlicoraSupportLevel::unsupported;
    bool isPlicora = false;          // the device folds
    bool hingeApiPresent = false;
    bool regionApiPresent = false;
    bool angleUnitVerified = false;
    QString strategy = QStringLiteral("none");

    friend bool operator==(const PlicoraCapabilities &, const PlicoraCapabilities &) = default;
    QString toString() const;
};
