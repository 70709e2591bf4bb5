#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"

#include <optional>

class VexarinAuthButton;
class VexarinAuthField;
class VexarinAuthMessage;
class VexarinAuthScope;
class VexarinOrDivider;
class VexarinPasswordField;
class VexarinSocialButtons;
class VexarinSubmitButton;
class VexarinWrapRow;
struct VexarinAuthFailure;

// The first page of the account flow: e-mail and password ("vexarin-auth-email",
// "vexarin-auth-password", "vexarin-auth-submit"), "Forgot password?" ("vexarin-auth-forgot"), the
// social buttons when the service offers them, and "Create account" ("vexarin-auth-register-link")
// when registration is open. A failure shows as the banner with the service's field errors under
// the fields, as does a notice of why the page shows; a passwordless answer opens the passwordless sheet here; every other outcome goes to
// the scope's router, and the password is emptied unless it signed the user in.
class VexarinSignInScreen : public VexarinAuthPage {
    Q_OBJECT
public:
    explicit VexarinSignInScreen(VexarinAuthScope &scope, std::optional<QString> initialEmail = std::nullopt,
                                 QWidget *parent = nullptr);

    // Validates and, when the form is valid, signs in (the submit button and Enter in the password).
    void submit();
    // A sentence for the banner that says why the page shows (the session has expired), until the
    // next outcome: a failure's sentence replaces it, any other outcome removes it.
    void setNotice(std::optional<QString> notice);

    VexarinAuthField *emailField() const { return m_email; }
    VexarinPasswordField *passwordField() const { return m_password; }
    VexarinAuthMessage *banner() const { return m_banner; }
    VexarinSocialButtons *socialButtons() const { return m_social; }

private:
    QCoro::Task<> signIn();
    QCoro::Task<> social(bool google);
    QCoro::Task<> handle(VexarinAuthOutcomePtr outcome);
    QCoro::Task<> openPage(QWidget *page);
    void rebuild();

    VexarinAuthScope &m_scope;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    std::optional<QString> m_notice;
    VexarinAuthMessage *m_banner;
    VexarinAuthField *m_email;
    VexarinPasswordField *m_password;
    VexarinAuthButton *m_forgot;
    VexarinSubmitButton *m_submit;
    VexarinOrDivider *m_divider;
    VexarinSocialButtons *m_social;
    VexarinWrapRow *m_registerLine;
    VexarinAuthButton *m_register;
};
