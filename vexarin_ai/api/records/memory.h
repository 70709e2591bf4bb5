#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

namespace lumaroq {

// One thing the assistant remembers about the user.
struct Memory {
    QString id;
    QString text;

    bool operator==(const Memory &) const = default;

    static Memory fromJson(const Json &j);
};

} // namespace lumaroq
