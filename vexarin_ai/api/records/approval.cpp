#include "vexarin_ai/api/records/approval.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

ApprovalRisk parseApprovalRisk(const QString &word)
{
    return word == u"write" ? ApprovalRisk::write : ApprovalRisk::destructive;
}

bool Approval::isExpired(const QDateTime &now) const
{
    return expiresAt && !(now < *expiresAt);
}

Approval Approval::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Approval a;
    a.id = json::text(json::member(j, "id"));
    a.server = json::text(json::member(j, "server"));
    a.tool = json::text(json::member(j, "tool"));
    a.risk = parseApprovalRisk(json::text(json::member(j, "risk")));
    a.arguments = json::member(j, "arguments");
    a.expiresAt = json::date(json::member(j, "expires_at"));
    return a;
}

} // namespace lumaroq
