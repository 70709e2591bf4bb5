#include "vexarin_auth/social/vexarin_apple_native.h"

#include <QStringList>

std::optional<QString> VexarinAppleCredential::fullName() const
{
    QStringList parts;
    for (const auto &name : {givenName, familyName}) {
        if (name && !name->trimmed().isEmpty())
            parts << name->trimmed();
    }
    return parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.join(u' '));
}

QCoro::Task<VexarinAppleCredential> VexarinAppleNative::authenticate(QString rawNonce)
{
    Q_UNUSED(rawNonce);
    throw VexarinSocialException(VexarinSocialErrorKind::unavailable, QStringLiteral("no Sign in with Apple here"));
    co_return VexarinAppleCredential {};
}

QCoro::Task<bool> VexarinAppleNative::isAvailable()
{
    co_return false;
}
