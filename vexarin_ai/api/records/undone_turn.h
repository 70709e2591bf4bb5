#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>
#include <QStringList>

namespace lumaroq {

// The turn that undo took back, so that the composer can offer it again.
struct UndoneTurn {
    QString content;
    QStringList attachmentIds;

    bool operator==(const UndoneTurn &) const = default;

    static UndoneTurn fromJson(const Json &j);
};

} // namespace lumaroq
