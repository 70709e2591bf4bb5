#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"

class QCheckBox;
class QLabel;
class VexarinAuthButton;
class VexarinAuthField;
class VexarinAuthMessage;
class VexarinAuthScope;
class VexarinLegalLinks;
class VexarinOrDivider;
class VexarinPasswordField;
class VexarinSocialButtons;
class VexarinSubmitButton;
struct VexarinAuthFailure;

// Creates a Vexarin account: name, e-mail, password and its confirmation ("vexarin-auth-name",
// "vexarin-auth-email", "vexarin-auth-password", "vexarin-auth-password-confirm"), the terms box
// ("vexarin-auth-accept-terms") with the terms and privacy links, "Create account"
// ("vexarin-auth-submit"), the social buttons and a way back to sign-in ("vexarin-auth-sign-in-link").
// Nothing is sent until the form is valid and the terms are accepted. A weak-password failure shows
// under the password field only; other failures show the banner and the service's field errors.
// Every other outcome goes to the scope's router; the typed texts stay.
class VexarinRegisterScreen : public VexarinAuthPage {
    Q_OBJECT
public:
    explicit VexarinRegisterScreen(VexarinAuthScope &scope, QWidget *parent = nullptr);

    void submit();

    VexarinAuthMessage *banner() const { return m_banner; }
    QLabel *termsReminder() const { return m_termsError; }

private:
    QCoro::Task<> registerAccount();
    QCoro::Task<> social(bool google);
    QCoro::Task<> handle(VexarinAuthOutcomePtr outcome);
    void rebuild();
    void applyColours();
    void openUrl(const QUrl &url);

    VexarinAuthScope &m_scope;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    bool m_showTermsError = false;
    VexarinAuthMessage *m_banner;
    VexarinAuthField *m_name;
    VexarinAuthField *m_email;
    VexarinPasswordField *m_password;
    VexarinPasswordField *m_confirm;
    QCheckBox *m_accept;
    QLabel *m_termsError;
    VexarinLegalLinks *m_links = nullptr;
    VexarinSubmitButton *m_submit;
    VexarinOrDivider *m_divider;
    VexarinSocialButtons *m_social;
    VexarinAuthButton *m_signIn;

protected:
    void showEvent(QShowEvent *event) override;
};
