#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class VexarinAuthController;
class VexarinAuthScope;

// How the account flow makes the pages of its steps. Each factory builds the page (the flow
// pushes it on its own navigator); a factory left empty means the step is not available and the
// flow pushes nothing for it. standard() holds every screen the library has; a screen added later
// is wired in with one line there. Tests and hosts may replace single entries.
struct VexarinAuthSteps {
    using Page = std::function<QWidget *(VexarinAuthScope &scope)>;

    // Registration, opened from the sign-in page.
    Page registration;
    // The forgotten-password page for the address typed on the sign-in page, as typed.
    std::function<QWidget *(VexarinAuthScope &scope, const QString &email)> forgotPassword;
    // The reset-password page of a reset link (token, and the address when the link names one).
    std::function<QWidget *(VexarinAuthScope &scope, const QString &resetToken, const std::optional<QString> &email)>
        resetPassword;
    // E-mail verification, with the cooldown before a new e-mail may be asked for.
    std::function<QWidget *(VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthVerifyEmail> outcome,
                            std::chrono::seconds resendCooldown)>
        verifyEmail;
    std::function<QWidget *(VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthTwoFactorRequired> outcome)>
        twoFactor;
    std::function<QWidget *(VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthTermsRequired> outcome)> terms;
    // The sheet of an account without a password, opened over context; completes when it closes.
    std::function<QCoro::Task<>(QWidget *context, VexarinAuthController &controller, std::optional<QString> email)>
        passwordlessSheet;

    static VexarinAuthSteps standard();
};
