#pragma once

#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/api/vexarin_json.h"
#include "vexarin_kit/session/vexarin_credential.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Why an account operation failed. The order is part of the contract.
enum class VexarinAuthFailureReason {
    invalidCredentials,
    throttled,
    inactive,
    unverified,
    linkRequired,
    linkConflict,
    exists,
    weakPassword,
    inviteOnly,
    expired,
    invalidCode,
    codeExpired,
    unavailable,
    resetOtherApp,
    validation,
    offline,
    timeout,
    server,
    upgradeRequired,
    cancelled,
    socialUnavailable,
    unknown,
};

QString toString(VexarinAuthFailureReason reason);

// What every account operation completes with. Outcomes are immutable and shared; their text forms
// are for the debug log and never show a token.
struct VexarinAuthOutcome {
    virtual ~VexarinAuthOutcome() = default;

    std::optional<QString> status; // the service's status word, "ok" for a success without one
    std::optional<QString> message;

    virtual QString toString() const = 0;

    template<typename T>
    const T *as() const
    {
        return dynamic_cast<const T *>(this);
    }
};

using VexarinAuthOutcomePtr = std::shared_ptr<const VexarinAuthOutcome>;

struct VexarinAuthDone : VexarinAuthOutcome {
    Json data = Json::object();
    QString toString() const override;
};

struct VexarinAuthSigned : VexarinAuthOutcome {
    QString token;
    std::optional<std::chrono::seconds> expiresIn;
    std::optional<QString> refreshToken;
    Json user = Json::object();

    // The user's "id" in its text form.
    std::optional<QString> userId() const;
    // The account id given, else the user id; expires now plus `expiresIn` when that is given.
    VexarinCredentialPtr toCredential(std::optional<QString> accountId = std::nullopt) const;
    QString toString() const override;
};

struct VexarinAuthPasswordless : VexarinAuthOutcome {
    std::optional<QString> email;
    QString toString() const override;
};

struct VexarinAuthVerifyEmail : VexarinAuthOutcome {
    std::optional<QString> email;
    QString mode = QStringLiteral("link"); // "code" or "link"
    std::optional<QString> verifyToken;
    std::optional<std::chrono::seconds> expiresIn;
    QString toString() const override;
};

struct VexarinAuthTwoFactorRequired : VexarinAuthOutcome {
    QString challengeToken;
    QStringList channels; // never empty
    std::optional<QString> destination;
    std::optional<bool> canResendGiven;

    bool usesAuthenticatorApp() const { return channels.contains(QStringLiteral("totp")); }
    // The service's word when it gave one, else whether a channel other than the app is listed.
    bool canResend() const;
    QString toString() const override;
};

struct VexarinAuthTermsRequired : VexarinAuthOutcome {
    QString continueToken;
    std::optional<QString> product;
    QStringList otherProducts;
    std::optional<QString> termsUrl;
    std::optional<QString> privacyUrl;
    QString toString() const override;
};

struct VexarinAuthFailure : VexarinAuthOutcome {
    VexarinAuthFailureReason reason = VexarinAuthFailureReason::unknown;
    std::optional<qint64> attemptsLeft; // at least 0
    VexarinFieldErrors fieldErrors;
    std::optional<std::chrono::seconds> retryAfter;
    std::optional<int> statusCode;
    std::exception_ptr cause;

    // The first text listed for the field.
    std::optional<QString> fieldError(const QString &field) const;
    QString toString() const override;
};

template<typename T>
std::shared_ptr<const T> vexarinOutcome(T outcome)
{
    return std::make_shared<const T>(std::move(outcome));
}
