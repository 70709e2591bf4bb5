#pragma once

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/api/terms_gate.h"
#include "vexarin_ai/app/app_lifecycle.h"
#include "vexarin_ai/features/chat/composer/composer_drafts.h"
#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_kit/api/vexarin_api_client.h"
#include "vexarin_kit/session/vexarin_auth_config.h"
#include "vexarin_kit/session/vexarin_secure_storage_backend.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/session/vexarin_session.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumaroq {

class AppUpdater;
class DesktopController;

enum class ThemeMode { system, light, dark };
QString themeModeName(ThemeMode mode);

// A password-reset link that came in by deep link; the token is never empty.
struct PasswordResetLink {
    QString token;
    std::optional<QString> email;
};

enum class ConnectionResult { connected, denied, failed };

// A connection authorisation that came back by deep link; the server is empty when the link named none.
struct ConnectionReturn {
    QString server;
    ConnectionResult result = ConnectionResult::failed;
};

// Every new link is a new object, so that the same link twice still counts as a change.
using PasswordResetLinkPtr = std::shared_ptr<const PasswordResetLink>;
using ConnectionReturnPtr = std::shared_ptr<const ConnectionReturn>;

// Shows the changed-terms page for a refusal; true when the session now holds the credential that
// came back from the acceptance. Made by the app root (it needs the root navigator).
using TermsPrompt = std::function<QCoro::Task<bool>(AssistantTermsRequired)>;

// What tests replace; the defaults are the program's own.
struct AppServicesOptions {
    // The service's origin without a trailing slash. Empty: the base URL of the build.
    QString site;
    // None: the platform's secure store.
    std::shared_ptr<VexarinSecureStorageBackend> storage;
    // Opens a URL in the default browser; true when it was opened. None: the platform's URL launcher.
    std::function<QCoro::Task<bool>(QUrl)> launchUrl;
    // The terms gate's prompt. None: promptTermsRenewal over the root navigator.
    TermsPrompt termsPrompt;
};

// The composition root: built once by the start-up, lives until the process ends, never disposed.
// It owns the HTTP client of the service calls, the secure store, the session, the API client, the
// account controller, the terms gate and the assistant client, built in that order, plus the theme
// mode, the per-user first-run flag and the two values through which deep links reach the UI.
//
// The updater and the desktop controller are made before it and kept here; either may be null.
class AppServices : public QObject {
    Q_OBJECT
public:
    using Options = AppServicesOptions;

    static constexpr const char *themeModeKey = "vexarin_ai.theme_mode";
    static constexpr const char *welcomeSeenPrefix = "vexarin_ai.welcome_seen.";

    AppServices(DesktopController *desktop, VexarinLanguageCallback language, AppUpdater *updater,
                Options options = {}, QObject *parent = nullptr);
    ~AppServices() override;

    // The root navigator, once the app root has made it; the terms renewal pushes onto it.
    VexarinNavigator *navigator() const { return m_navigator; }
    void setNavigator(VexarinNavigator *navigator);

    const QString &site() const { return m_site; }
    const VexarinTransport &transport() const { return m_transport; }
    QNetworkAccessManager &http() { return *m_http; }
    AppUpdater *updater() const { return m_updater; }
    DesktopController *desktop() const { return m_desktop; }
    TermsGate &termsGate() { return *m_termsGate; }
    const VexarinAuthConfig &authConfig() const { return m_authConfig; }
    const std::shared_ptr<VexarinSecureStore> &store() const { return m_store; }
    VexarinSession &session() { return *m_session; }
    // What the composers held when the service ended a session, for the account's next sign-in.
    ComposerDrafts &drafts() { return *m_drafts; }
    VexarinApiClient &client() { return *m_client; }
    VexarinAuthController &auth() { return *m_auth; }
    AssistantApi &api() { return *m_api; }
    AppLifecycle &lifecycle() { return *m_lifecycle; }

    // The one way the program opens web pages, by the rule of externalTarget: http, https and
    // mail links (only their recipients, subject and body); anything else is refused (and logged)
    // without opening. An address that the launcher opened in no application is told to the user in
    // the window, with the offer to copy it (tellNotOpened).
    QCoro::Task<bool> openExternal(QUrl uri);

    const ConnectionReturnPtr &connectionReturn() const { return m_connectionReturn; }
    const PasswordResetLinkPtr &passwordReset() const { return m_passwordReset; }
    void clearPasswordReset();
    ThemeMode themeMode() const { return m_themeMode; }

    // The session's restore, then the theme mode's.
    QCoro::Task<> restore();
    QCoro::Task<> restoreThemeMode();
    QCoro::Task<> setThemeMode(ThemeMode mode);

    // Whether the signed-in user has seen the welcome page; true when nobody with an account id is
    // signed in and when the store cannot be read.
    QCoro::Task<bool> welcomeSeen();
    QCoro::Task<> markWelcomeSeen();
    static QString welcomeKey(const QString &accountId);

    // "has_password" of the account controller's last signed-in user, when it is a flag.
    std::optional<bool> hasPassword() const;

    // True when the link was recognised and recorded.
    bool handleDeepLink(const QUrl &uri);

signals:
    void connectionReturnChanged();
    void passwordResetChanged();
    void themeModeChanged();

private:
    void setThemeModeValue(ThemeMode mode);
    std::optional<QString> signedInAccountId() const;

    QPointer<VexarinNavigator> m_navigator;
    ConnectionReturnPtr m_connectionReturn;
    PasswordResetLinkPtr m_passwordReset;
    ThemeMode m_themeMode = ThemeMode::system;
    std::function<QCoro::Task<bool>(QUrl)> m_launchUrl;
    AppUpdater *m_updater;
    DesktopController *m_desktop;

    QString m_site;
    std::unique_ptr<QNetworkAccessManager> m_http;
    VexarinTransport m_transport;
    VexarinAuthConfig m_authConfig;
    std::shared_ptr<VexarinSecureStore> m_store;
    std::unique_ptr<VexarinSession> m_session;
    std::unique_ptr<ComposerDrafts> m_drafts;
    std::unique_ptr<VexarinApiClient> m_client;
    VexarinAuthController *m_auth = nullptr;
    std::unique_ptr<TermsGate> m_termsGate;
    std::unique_ptr<AssistantApi> m_api;
    std::unique_ptr<AppLifecycle> m_lifecycle;
};

} // namespace lumaroq
