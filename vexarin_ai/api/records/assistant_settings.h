#pragma once

#include "vexarin_kit/api/vexarin_json.h"

namespace lumaroq {

// The account's assistant switches.
struct AssistantSettings {
    bool memory = false;  // the assistant keeps and uses memories
    bool euOnly = false;  // only models processed in the EU
    bool contentLearning = false;

    bool operator==(const AssistantSettings &) const = default;

    static AssistantSettings fromJson(const Json &j);
};

} // namespace lumaroq
