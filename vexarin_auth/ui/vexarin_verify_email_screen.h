#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/state/vexarin_clock.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class VexarinAuthButton;
class VexarinAuthField;
class VexarinAuthMessage;
class VexarinAuthPage;
class VexarinAuthScope;
class VexarinEmailCodeStep;
class VexarinSubmitButton;

// Confirms the e-mail address of a "verify_email" (or "code_unsupported") answer, in one of two
// modes chosen once when the screen is made:
// - code mode (the outcome asks for a code and carries a verify token): the 6-digit code field
//   ("vexarin-auth-email-code"), which submits by itself when its sixth digit arrives, typed or
//   pasted; "Verify" ("vexarin-auth-submit"); "Resend code" after a countdown
//   ("vexarin-auth-resend-code"); "Use a different email" ("vexarin-auth-verify-different-email").
//   The rules are the VexarinEmailCodeStep's. When the step ends, the flow's navigator goes back to
//   the sign-in page and says why in a snack bar, once.
// - link mode ("vexarin-auth-verify-link"): the service mailed a link; the page offers to send it
//   again after a cooldown ("vexarin-auth-resend-verification", with an address field
//   "vexarin-auth-verify-email" when no address is known) and "Back to sign in"
//   ("vexarin-auth-verify-back").
// A code step that the service moves to a link continues in link mode on the same page. Signed-in,
// two-factor and terms answers go to the scope's router. Nothing typed is kept.
class VexarinVerifyEmailScreen : public QWidget {
    Q_OBJECT
public:
    // clock: none takes the system clock (tests pass a manual one).
    VexarinVerifyEmailScreen(VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthVerifyEmail> outcome,
                             std::chrono::seconds resendCooldown = std::chrono::seconds(60),
                             std::shared_ptr<VexarinClock> clock = {}, QWidget *parent = nullptr);
    ~VexarinVerifyEmailScreen() override;

    // Null in link mode.
    VexarinEmailCodeStep *step() const { return m_step; }
    bool linkMode() const;
    // The page shown now: the code page or the link view.
    VexarinAuthPage *page() const { return m_page; }

    // Validates the code and, when it has six characters, checks it (the button and Enter).
    void submit();
    void resend();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildCodePage();
    void showLinkView(bool followsCodeStep);
    void rebuild();
    void onChanged(const QString &text);
    void onStep();
    QCoro::Task<> submitCode();

    VexarinAuthScope &m_scope;
    std::shared_ptr<const VexarinAuthVerifyEmail> m_outcome;
    std::chrono::seconds m_cooldown;
    std::shared_ptr<VexarinClock> m_clock;
    VexarinEmailCodeStep *m_step = nullptr;
    bool m_endHandled = false;
    VexarinAuthPage *m_page = nullptr;
    VexarinAuthMessage *m_banner = nullptr;
    VexarinAuthField *m_code = nullptr;
    VexarinSubmitButton *m_submit = nullptr;
    VexarinAuthButton *m_resend = nullptr;
    VexarinAuthButton *m_differentEmail = nullptr;
    bool m_focused = false;
};
