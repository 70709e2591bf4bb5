#include "vexarin_kit/fold/vexarin_fold.h"

#include <QVBoxLayout>

#include <algorithm>

DisplayFeatureBridgeMode toBridgeMode(VexarinFoldBridge bridge)
{
    switch (bridge) {
    case VexarinFoldBridge::none: break;
    case VexarinFoldBridge::cutoutsOnly: return DisplayFeatureBridgeMode::cutoutsOnly;
    case VexarinFoldBridge::full: return DisplayFeatureBridgeMode::full;
    }
    return DisplayFeatureBridgeMode::none;
}

VexarinFold::VexarinFold(QWidget *child, VexarinFoldBridge bridge, QWidget *parent)
    : QWidget(parent), m_bridge(bridge), m_provider(new PlicoraProvider(child, toBridgeMode(bridge)))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_provider);
}

void VexarinFold::setBridge(VexarinFoldBridge bridge)
{
    m_bridge = bridge;
    m_provider->setBridgeMode(toBridgeMode(bridge));
}

VexarinFoldInfo VexarinFold::of(const DuoMediaQuery *query)
{
    if (!DuoMediaQuery::isPlicoraOf(query))
        return VexarinFoldInfo::unsupported();
    VexarinFoldInfo info;
    switch (DuoMediaQuery::statusOf(query)) {
    case HingeStatus::closed: info.posture = VexarinFoldPosture::closed; break;
    case HingeStatus::partiallyOpen: info.posture = VexarinFoldPosture::book; break;
    case HingeStatus::fullyOpen: info.posture = VexarinFoldPosture::flat; break;
    case HingeStatus::unknown: info.posture = VexarinFoldPosture::unsupported; break;
    }
    const QList<ReservedRegion> regions = DuoMediaQuery::regionsOf(query);
    if (info.posture == VexarinFoldPosture::book) {
        for (const ReservedRegion &region : regions) {
            if (region.kind == ReservedRegionKind::division
                && std::min(region.rect.width(), region.rect.height()) > 0) {
                info.hinge = region.rect;
                break;
            }
        }
    }
    for (const ReservedRegion &region : regions) {
        if (region.kind == ReservedRegionKind::occlusion && region.active)
            info.cameras.append(region.rect);
    }
    return info;
}

QMetaObject::Connection VexarinFold::watch(const DuoMediaQuery *query, QObject *context, std::function<void()> onChange)
{
    if (!query)
        return {};
    return QObject::connect(query, &DuoMediaQuery::changed, context,
                            [query, onChange = std::move(onChange)](PlicoraAspects changed) {
                                // The status and regions matter only to a device that folds; whether it
                                // does is a capability, which is watched in every case.
                                const bool folds = DuoMediaQuery::isPlicoraOf(query);
                                if (changed.contains(PlicoraAspect::capabilities)
                                    || (folds && (changed.contains(PlicoraAspect::status)
                                                  || changed.contains(PlicoraAspect::regions))))
                                    onChange();
                            });
}
