#pragma once

#include "plicora/plicora_display_feature.h"
#include "plicora/plicora_enums.h"
#include "plicora/reserved_region.h"

#include <QList>

// Turns reserved regions into display features, so that layouts that know display features keep
// clear of cameras and, when asked, of the fold.
class DisplayFeatureBridge {
public:
    // Cut-outs first, then folds, each in the regions' order.
    static PlicoraDisplayFeatures build(DisplayFeatureBridgeMode mode, const QList<ReservedRegion> &regions,
                                        HingeStatus status);
};
