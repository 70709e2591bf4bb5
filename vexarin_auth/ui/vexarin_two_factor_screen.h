#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"

class VexarinAuthButton;
class VexarinAuthField;
class VexarinAuthMessage;
class VexarinAuthScope;
class VexarinSubmitButton;
struct VexarinAuthFailure;
struct VexarinAuthTwoFactorRequired;

// The second step of a sign-in that the service answered with "two_factor_required": one code
// field ("vexarin-auth-code"; digits and blanks only for a one-time code, anything for a recovery
// code), "Verify" ("vexarin-auth-submit"), "Send a new code" ("vexarin-auth-resend") for channels
// that deliver one, and the switch between code and recovery code ("vexarin-auth-recovery-toggle").
// A failure empties the field and shows the banner (the field error under the field); every other
// outcome goes to the scope's router. Nothing typed is kept when the page closes.
class VexarinTwoFactorScreen : public VexarinAuthPage {
    Q_OBJECT
public:
    VexarinTwoFactorScreen(VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthTwoFactorRequired> challenge,
                           QWidget *parent = nullptr);

    void submit();
    void resend();
    void toggleMode();

    bool recoveryMode() const { return m_recovery; }
    VexarinAuthField *codeField() const { return m_code; }
    VexarinAuthMessage *banner() const { return m_banner; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> verify();
    QCoro::Task<> requestCode();
    void rebuild();
    QString subtitleText() const;

    VexarinAuthScope &m_scope;
    std::shared_ptr<const VexarinAuthTwoFactorRequired> m_challenge;
    bool m_recovery = false;
    bool m_resent = false;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    VexarinAuthMessage *m_banner;
    VexarinAuthField *m_code;
    VexarinSubmitButton *m_submit;
    VexarinAuthButton *m_resend;
    VexarinAuthButton *m_toggle;
    bool m_focused = false;
};
