#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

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
};

using VexarinCredentialPtr = std::shared_ptr<const VexarinCredential>;

inline VexarinCredentialPtr makeVexarinCredential(VexarinCredential credential)
{
    return std::make_shared<const VexarinCredential>(std::move(credential));
}
