#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

namespace lumaroq {

// An uploaded attachment; its id is what a message sends. The chat also makes one from a bare id
// for the attachments that undo puts back.
struct Attachment {
    QString id;

    bool operator==(const Attachment &) const = default;

    static Attachment fromJson(const Json &j);
};

} // namespace lumaroq
