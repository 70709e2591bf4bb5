#pragma once

#include "vexarin_auth/ui/vexarin_auth_page.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class VexarinAuthField;
class VexarinAuthMessage;
class VexarinAuthScope;
class VexarinPasswordField;
class VexarinSubmitButton;
struct VexarinAuthFailure;

// Sets a new password with a reset token: the token of a reset link, or, without one, the reset
// code the user types from the e-mail ("vexarin-auth-reset-token"). Then the address
// ("vexarin-auth-email"), the new password ("vexarin-auth-password") and its confirmation
// ("vexarin-auth-password-confirm"), and "Save password" ("vexarin-auth-submit"). A weak password
// is refused under the new password's field, not in the banner. A plain success shows "Your
// password has been changed." with "Back to sign in" ("vexarin-auth-reset-back"); a signed-in (or
// any further) answer goes to the scope's router. Passwords are taken exactly as typed.
class VexarinResetPasswordScreen : public VexarinAuthPage {
    Q_OBJECT
public:
    VexarinResetPasswordScreen(VexarinAuthScope &scope, std::optional<QString> resetToken,
                               std::optional<QString> email, QWidget *parent = nullptr);

    void submit();

    bool done() const { return m_done; }
    VexarinAuthMessage *banner() const { return m_banner; }
    VexarinAuthField *tokenField() const { return m_token; }
    VexarinAuthField *emailField() const { return m_email; }
    VexarinPasswordField *passwordField() const { return m_password; }
    VexarinPasswordField *confirmField() const { return m_confirm; }

private:
    QCoro::Task<> save();
    void rebuild();

    VexarinAuthScope &m_scope;
    bool m_hasToken;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    bool m_done = false;
    QWidget *m_form;
    VexarinAuthMessage *m_banner;
    VexarinAuthField *m_token;
    VexarinAuthField *m_email;
    VexarinPasswordField *m_password;
    VexarinPasswordField *m_confirm;
    VexarinSubmitButton *m_submit;
    VexarinSubmitButton *m_back;
};
