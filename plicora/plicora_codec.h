#pragma once

#include "plicora/plicora_data.h"

#include <QVariant>

// Reads the snapshot maps that the platform sends on the posture channels.
class PlicoraCodec {
public:
    // A map, or none (an invalid or null QVariant) for the unsupported snapshot. Unknown words and
    // values of other kinds fall back to defaults, except where a wrong kind makes the snapshot
    // meaningless: "strategy", "angleDegrees" and the numbers of a region, and a value that is not a
    // map at all. Those throw PlicoraFormatError. The display features are always empty.
    static PlicoraData decodeSnapshot(const QVariant &snapshot);
};
