#pragma once

#include "plicora/plicora_data.h"
#include "plicora/plicora_event_source.h"

#include <qcoro/qcorotask.h>

#include <memory>

// Where the package gets the device's posture from. One replaceable instance serves the process;
// by default it asks the posture channels.
class PlicoraPlatform {
public:
    virtual ~PlicoraPlatform() = default;

    // Never fails for a platform that lacks the posture handler or reports a failure of its own:
    // that gives the unsupported snapshot.
    virtual QCoro::Task<PlicoraData> getSnapshot() = 0;
    // The same source on every call, alive as long as the instance.
    virtual PlicoraEventSource &events() = 0;

    // Shared, so that whoever listens to the events keeps the instance alive across a replacement.
    static std::shared_ptr<PlicoraPlatform> instance();
    static void setInstance(std::shared_ptr<PlicoraPlatform> platform);
};
