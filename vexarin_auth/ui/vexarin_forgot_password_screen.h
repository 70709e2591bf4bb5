#pragma once

#include "vexarin_auth/ui/vexarin_auth_page.h"

#include <qcoro/qcorotask.h>

#include <memory>

class VexarinAuthButton;
class VexarinAuthField;
class VexarinAuthMessage;
class VexarinAuthScope;
class VexarinSubmitButton;
struct VexarinAuthFailure;

// Asks for the e-mail address ("vexarin-auth-email") and has the service mail a reset link
// ("Send link", "vexarin-auth-submit"). Once sent, the page says only that a link is on its way if
// an account exists (the service answers alike either way) and offers "Back to sign in"
// ("vexarin-auth-forgot-back").
class VexarinForgotPasswordScreen : public VexarinAuthPage {
    Q_OBJECT
public:
    // email: what the sign-in page's field held, as typed.
    VexarinForgotPasswordScreen(VexarinAuthScope &scope, const QString &email = {}, QWidget *parent = nullptr);

    void submit();

    bool sent() const { return m_sent; }
    VexarinAuthField *emailField() const { return m_email; }
    VexarinAuthMessage *banner() const { return m_banner; }

private:
    QCoro::Task<> send();
    void rebuild();

    VexarinAuthScope &m_scope;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    bool m_sent = false;
    VexarinAuthMessage *m_banner;
    VexarinAuthField *m_email;
    VexarinSubmitButton *m_submit;
    VexarinAuthButton *m_back;
};
