#include "vexarin_auth/api/vexarin_auth_outcome.h"

#include <QDateTime>

QString toString(VexarinAuthFailureReason reason)
{
    switch (reason) {
    case VexarinAuthFailureReason::invalidCredentials: return QStringLiteral("invalidCredentials");
    case VexarinAuthFailureReason::throttled: return QStringLiteral("throttled");
    case VexarinAuthFailureReason::inactive: return QStringLiteral("inactive");
    case VexarinAuthFailureReason::unverified: return QStringLiteral("unverified");
    case VexarinAuthFailureReason::linkRequired: return QStringLiteral("linkRequired");
    case VexarinAuthFailureReason::linkConflict: return QStringLiteral("linkConflict");
    case VexarinAuthFailureReason::exists: return QStringLiteral("exists");
    case VexarinAuthFailureReason::weakPassword: return QStringLiteral("weakPassword");
    case VexarinAuthFailureReason::inviteOnly: return QStringLiteral("inviteOnly");
    case VexarinAuthFailureReason::expired: return QStringLiteral("expired");
    case VexarinAuthFailureReason::invalidCode: return QStringLiteral("invalidCode");
    case VexarinAuthFailureReason::codeExpired: return QStringLiteral("codeExpired");
    case VexarinAuthFailureReason::unavailable: return QStringLiteral("unavailable");
    case VexarinAuthFailureReason::resetOtherApp: return QStringLiteral("resetOtherApp");
    case VexarinAuthFailureReason::validation: return QStringLiteral("validation");
    case VexarinAuthFailureReason::offline: return QStringLiteral("offline");
    case VexarinAuthFailureReason::timeout: return QStringLiteral("timeout");
    case VexarinAuthFailureReason::server: return QStringLiteral("server");
    case VexarinAuthFailureReason::upgradeRequired: return QStringLiteral("upgradeRequired");
    case VexarinAuthFailureReason::cancelled: return QStringLiteral("cancelled");
    case VexarinAuthFailureReason::socialUnavailable: return QStringLiteral("socialUnavailable");
    case VexarinAuthFailureReason::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

QString VexarinAuthDone::toString() const
{
    return QStringLiteral("VexarinAuthDone(%1)").arg(status.value_or(QStringLiteral("none")));
}

std::optional<QString> VexarinAuthSigned::userId() const
{
    const Json &id = json::member(user, "id");
    if (id.is_null())
        return std::nullopt;
    return json::textForm(id);
}

VexarinCredentialPtr VexarinAuthSigned::toCredential(std::optional<QString> accountId) const
{
    VexarinCredential credential;
    credential.accessToken = token;
    credential.accountId = accountId ? accountId : userId();
    credential.refreshToken = refreshToken;
    if (expiresIn)
        credential.expiresAt = QDateTime::currentDateTimeUtc().addSecs(expiresIn->count());
    return makeVexarinCredential(std::move(credential));
}

QString VexarinAuthSigned::toString() const
{
    return QStringLiteral("VexarinAuthSigned(user: %1)").arg(userId().value_or(QStringLiteral("none")));
}

QString VexarinAuthPasswordless::toString() const
{
    return QStringLiteral("VexarinAuthPasswordless()");
}

QString VexarinAuthVerifyEmail::toString() const
{
    return QStringLiteral("VexarinAuthVerifyEmail(%1)").arg(mode);
}

bool VexarinAuthTwoFactorRequired::canResend() const
{
    if (canResendGiven)
        return *canResendGiven;
    for (const auto &channel : channels) {
        if (channel != u"totp")
            return true;
    }
    return false;
}

QString VexarinAuthTwoFactorRequired::toString() const
{
    return QStringLiteral("VexarinAuthTwoFactorRequired(%1)").arg(channels.join(QStringLiteral(", ")));
}

QString VexarinAuthTermsRequired::toString() const
{
    return QStringLiteral("VexarinAuthTermsRequired(%1)").arg(product.value_or(QString()));
}

std::optional<QString> VexarinAuthFailure::fieldError(const QString &field) const
{
    for (const auto &[name, texts] : fieldErrors) {
        if (name == field)
            return texts.isEmpty() ? std::nullopt : std::optional<QString>(texts.first());
    }
    return std::nullopt;
}

QString VexarinAuthFailure::toString() const
{
    return QStringLiteral("VexarinAuthFailure(%1, %2)")
        .arg(::toString(reason), status.value_or(QStringLiteral("none")));
}
