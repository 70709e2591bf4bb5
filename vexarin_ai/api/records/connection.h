#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

#include <optional>

namespace lumaroq {

enum class ConnectionStatus { active, needsReauth, revoked, notConnected };

// "active", "needs_reauth" and "revoked", compared exactly; anything else is not connected.
ConnectionStatus parseConnectionStatus(const QString &word);

// The user's link to one outside service that the assistant can use.
struct Connection {
    QString server; // what disconnect takes
    QString name;
    ConnectionStatus status = ConnectionStatus::notConnected;
    std::optional<QString> connectUrl; // where the user authorises it in the browser

    bool operator==(const Connection &) const = default;

    static Connection fromJson(const Json &j);
};

} // namespace lumaroq
