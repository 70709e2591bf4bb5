#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

namespace lumaroq {

// What the service heard in a recording.
struct Transcription {
    QString text; // trimmed

    bool operator==(const Transcription &) const = default;

    static Transcription fromJson(const Json &j);
};

} // namespace lumaroq
