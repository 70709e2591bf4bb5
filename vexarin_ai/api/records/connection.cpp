#include "vexarin_ai/api/records/connection.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

ConnectionStatus parseConnectionStatus(const QString &word)
{
    if (word == u"active")
        return ConnectionStatus::active;
    if (word == u"needs_reauth")
        return ConnectionStatus::needsReauth;
    if (word == u"revoked")
        return ConnectionStatus::revoked;
    return ConnectionStatus::notConnected;
}

Connection Connection::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Connection c;
    c.server = json::text(json::member(j, "server"));
    c.name = json::text(json::member(j, "name"));
    c.status = parseConnectionStatus(json::text(json::member(j, "status")));
    c.connectUrl = recordjson::nonEmptyOrNull(json::member(j, "connect_url"));
    return c;
}

} // namespace lumaroq
