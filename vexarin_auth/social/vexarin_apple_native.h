#pragma once

#include "vexarin_auth/social/vexarin_social_exception.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// What Sign in with Apple yields; its text form never shows a token.
struct VexarinAppleCredential {
    QString identityToken;
    std::optional<QString> authorizationCode;
    QString rawNonce;
    std::optional<QString> givenName;
    std::optional<QString> familyName;

    // The trimmed given and family names joined by one blank; none when both are blank.
    std::optional<QString> fullName() const;
    QString toString() const { return QStringLiteral("VexarinAppleCredential(…)"); }
};

// Sign in with Apple exists on Apple platforms only; here the platform's plug-in is missing, so it
// is never available and every attempt fails with `unavailable`.
class VexarinAppleNative {
public:
    virtual ~VexarinAppleNative() = default;
    virtual QCoro::Task<VexarinAppleCredential> authenticate(QString rawNonce);
    virtual QCoro::Task<bool> isAvailable();
};
