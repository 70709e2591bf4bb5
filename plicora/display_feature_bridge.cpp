#include "plicora/display_feature_bridge.h"

#include <algorithm>

PlicoraDisplayFeatures DisplayFeatureBridge::build(DisplayFeatureBridgeMode mode, const QList<ReservedRegion> &regions,
                                                   HingeStatus status)
{
    PlicoraDisplayFeatures features;
    if (mode == DisplayFeatureBridgeMode::none || status == HingeStatus::closed)
        return features;
    for (const ReservedRegion &region : regions) {
        const QRectF &r = region.rect;
        if (region.kind == ReservedRegionKind::occlusion && region.active && r.left() < r.right()
            && r.top() < r.bottom())
            features.append({r, PlicoraDisplayFeature::Type::cutout, PlicoraDisplayFeature::State::unknown});
    }
    if (mode == DisplayFeatureBridgeMode::full && status == HingeStatus::partiallyOpen) {
        for (const ReservedRegion &region : regions) {
            if (region.kind == ReservedRegionKind::division && region.active
                && std::min(region.rect.width(), region.rect.height()) > 0)
                features.append(
                    {region.rect, PlicoraDisplayFeature::Type::fold, PlicoraDisplayFeature::State::halfOpened});
        }
    }
    return features;
}
