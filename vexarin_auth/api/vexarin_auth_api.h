#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/api/vexarin_auth_server_config.h"
#include "vexarin_auth/api/vexarin_refresh_result.h"

#include "vexarin_kit/api/vexarin_api_client.h"
#include "vexarin_kit/session/vexarin_install_id.h"

#include <QString>

#include <memory>
#include <optional>

struct VexarinTwoFactorArgs {
    std::optional<QString> code;
    std::optional<QString> recoveryCode;
    bool resend = false;
};

// The client of the account service: one POST per operation under the account base URL. Every
// operation completes with an outcome, also when the service or the network fails; only faults of
// the program itself propagate. `config` and `logout` throw VexarinApiException instead.
//
// The API client must outlive this object and every call it makes.
class VexarinAuthApi {
public:
    VexarinAuthApi(VexarinApiClient &client, QString deviceName, std::shared_ptr<VexarinInstallId> installId,
                   QString site, QString authPath);

    // The site without one trailing "/", then "/" and the account path without its outer "/".
    static QString joinBase(const QString &site, const QString &authPath);

    const QString &base() const { return m_base; }
    const QString &deviceName() const { return m_deviceName; }
    QString url(const QString &path) const { return m_base + u'/' + path; }
    VexarinApiClient &client() const { return m_client; }

    QCoro::Task<VexarinAuthOutcomePtr> login(QString email, QString password);
    QCoro::Task<VexarinAuthOutcomePtr> registerAccount(QString name, QString email, QString password, bool acceptTerms);
    QCoro::Task<VexarinAuthOutcomePtr> twoFactor(QString challengeToken, VexarinTwoFactorArgs args);
    QCoro::Task<VexarinAuthOutcomePtr> acceptTerms(QString continueToken);
    QCoro::Task<VexarinAuthOutcomePtr> verifyEmailCode(QString code, QString verifyToken);
    QCoro::Task<VexarinAuthOutcomePtr> verifyEmailSend(QString verifyToken);
    QCoro::Task<VexarinAuthOutcomePtr> resendVerification(QString email);
    QCoro::Task<VexarinAuthOutcomePtr> forgot(QString email);
    QCoro::Task<VexarinAuthOutcomePtr> reset(QString email, QString password, QString resetToken);
    QCoro::Task<VexarinAuthOutcomePtr> setPassword(std::optional<QString> currentPassword, QString password);
    QCoro::Task<VexarinAuthOutcomePtr> setPasswordLink();
    QCoro::Task<VexarinAuthOutcomePtr> deleteAccount(bool paidProductsConfirmed, std::optional<QString> password);
    QCoro::Task<VexarinAuthOutcomePtr> socialNonce();
    QCoro::Task<VexarinAuthOutcomePtr> apple(std::optional<QString> authorizationCode, QString identityToken,
                                             std::optional<QString> fullName, QString rawNonce);

    // The nonce of a Done outcome, when it is a non-empty text.
    static std::optional<QString> nonceOf(const VexarinAuthOutcomePtr &outcome);

    QCoro::Task<VexarinAuthServerConfig> config();
    QCoro::Task<VexarinRefreshResult> refreshResult(VexarinCredentialPtr credential);
    // The API client's refresh callback: the new credential, none when refused, or the transient
    // failure thrown.
    QCoro::Task<VexarinCredentialPtr> refresh(VexarinCredentialPtr credential);
    // Authorised with the given credential, not the session's current one.
    QCoro::Task<> logout(VexarinCredentialPtr credential);

    // The one mapping of an answer to an outcome: a decoded success body, or the failure's body with
    // the failure itself.
    static VexarinAuthOutcomePtr outcomeOf(const Json &body, const VexarinApiException *error = nullptr);

private:
    QCoro::Task<VexarinAuthOutcomePtr> call(QString path, Json body, bool auth = false);

    VexarinApiClient &m_client;
    QString m_deviceName;
    std::shared_ptr<VexarinInstallId> m_installId;
    QString m_base;
};
