#include "vexarin_auth/ui/vexarin_auth_steps.h"

#include "vexarin_auth/ui/vexarin_forgot_password_screen.h"
#include "vexarin_auth/ui/vexarin_register_screen.h"
#include "vexarin_auth/ui/vexarin_reset_password_screen.h"
#include "vexarin_auth/ui/vexarin_set_password_sheet.h"
#include "vexarin_auth/ui/vexarin_terms_screen.h"
#include "vexarin_auth/ui/vexarin_two_factor_screen.h"
#include "vexarin_auth/ui/vexarin_verify_email_screen.h"

VexarinAuthSteps VexarinAuthSteps::standard()
{
    VexarinAuthSteps steps;
    steps.registration = [](VexarinAuthScope &scope) -> QWidget * { return new VexarinRegisterScreen(scope); };
    steps.forgotPassword = [](VexarinAuthScope &scope, const QString &email) -> QWidget * {
        return new VexarinForgotPasswordScreen(scope, email);
    };
    steps.resetPassword = [](VexarinAuthScope &scope, const QString &token, const std::optional<QString> &email) -> QWidget * {
        return new VexarinResetPasswordScreen(scope, token, email);
    };
    steps.verifyEmail = [](VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthVerifyEmail> outcome,
                           std::chrono::seconds cooldown) -> QWidget * {
        return new VexarinVerifyEmailScreen(scope, std::move(outcome), cooldown);
    };
    steps.twoFactor = [](VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthTwoFactorRequired> outcome) -> QWidget * {
        return new VexarinTwoFactorScreen(scope, std::move(outcome));
    };
    steps.terms = [](VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthTermsRequired> outcome) -> QWidget * {
        return new VexarinTermsScreen(scope, std::move(outcome));
    };
    steps.passwordlessSheet = [](QWidget *context, VexarinAuthController &controller,
                                 std::optional<QString> email) -> QCoro::Task<> {
        return showVexarinPasswordlessSheet(context, controller, std::move(email));
    };
    return steps;
}
