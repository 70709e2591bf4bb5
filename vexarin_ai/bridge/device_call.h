#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumaroq {

// One tool call that the service has queued for this device.
struct DeviceCall {
    QString id;
    QString server; // "files" or an application server's key
    QString tool;
    Json arguments = Json::object(); // always a JSON object
    QString nonce;                   // echoed unchanged in the result
    std::optional<QDateTime> expiresAt;

    // Ids in their text form (a number gives its digits); arguments that are not an object give
    // an empty map; an expiry that is not a readable date text gives none.
    static DeviceCall fromJson(const Json &j);
};

} // namespace lumaroq
