#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

namespace lumaroq {

// The device record of this PC, as the service registered it.
struct BridgeDevice {
    QString id;
    QString name;
    QString platform;

    // Every field in its text form; a missing one is empty.
    static BridgeDevice fromJson(const Json &j);
    // The keys id, name, platform in that order; also the stored form.
    Json toJson() const;

    friend bool operator==(const BridgeDevice &, const BridgeDevice &) = default;
};

} // namespace lumaroq
