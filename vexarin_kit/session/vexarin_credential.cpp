#include "vexarin_kit/session/vexarin_credential.h"

namespace {

// A member that must be a text when present; null counts as absent. False when it is anything else.
bool readOptionalText(const Json &j, std::string_view key, std::optional<QString> &out)
{
    const Json &value = json::member(j, key);
    if (value.is_null())
        return true;
    if (!value.is_string())
        return false;
    out = json::text(value);
    return true;
}

} // namespace

QString VexarinCredential::toString() const
{
    return QStringLiteral("VexarinCredential(account: %1)").arg(accountId.value_or(QStringLiteral("null")));
}

Json VexarinCredential::toJson() const
{
    Json j = Json::object();
    j["access_token"] = json::str(accessToken);
    if (accountId)
        j["account_id"] = json::str(*accountId);
    if (refreshToken)
        j["refresh_token"] = json::str(*refreshToken);
    if (expiresAt && expiresAt->isValid()) {
        // QDateTime keeps milliseconds only, so the fraction always has three digits.
        j["expires_at"] = json::str(expiresAt->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                    + QLatin1Char('Z'));
    }
    return j;
}

VexarinCredentialPtr VexarinCredential::fromJson(const Json &j)
{
    if (!j.is_object())
        return nullptr;
    const Json &token = json::member(j, "access_token");
    if (!token.is_string())
        return nullptr;
    VexarinCredential credential;
    credential.accessToken = json::text(token);
    if (!readOptionalText(j, "account_id", credential.accountId)
        || !readOptionalText(j, "refresh_token", credential.refreshToken))
        return nullptr;
    credential.expiresAt = json::date(json::member(j, "expires_at"));
    return makeVexarinCredential(std::move(credential));
}
