#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

struct VexarinCredential;
using VexarinCredentialPtr = std::shared_ptr<const VexarinCredential>;

// The bearer credential of a signed-in account or of a paired device. Immutable; compared by
// identity (the pointer), never by value: the refresh protocol asks whether a credential is the very
// one that is current.
struct VexarinCredential {
    QString accessToken;
    std::optional<QString> accountId; // the device link's credential has none
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiresAt;

    // Names the account only; tokens never appear in a text form.
    QString toString() const;

    // The stored form: "access_token" always, "account_id", "refresh_token" and "expires_at" (UTC,
    // ISO-8601 with milliseconds) only when present.
    Json toJson() const;
    // Reads the stored form strictly: null when "access_token" is not a text or "account_id" or
    // "refresh_token" is neither a text nor missing. An "expires_at" that is not a readable date
    // gives no expiry.
    static VexarinCredentialPtr fromJson(const Json &j);
};

inline VexarinCredentialPtr makeVexarinCredential(VexarinCredential credential)
{
    return std::make_shared<const VexarinCredential>(std::move(credential));
}
