#include "vexarin_auth/ui/vexarin_auth_steps.h"

#include "vexarin_auth/ui/vexarin_register_screen.h"
#include "vexarin_auth/ui/vexarin_two_factor_screen.h"

VexarinAuthSteps VexarinAuthSteps::standard()
{
    VexarinAuthSteps steps;
    steps.registration = [](VexarinAuthScope &scope) -> QWidget * { return new VexarinRegisterScreen(scope); };
    steps.twoFactor = [](VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthTwoFactorRequired> outcome) -> QWidget * {
        return new VexarinTwoFactorScreen(scope, std::move(outcome));
    };
    return steps;
}
