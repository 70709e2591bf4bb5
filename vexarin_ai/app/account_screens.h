#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_kit/session/vexarin_auth_config.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class VexarinAuthController;

namespace lumaroq {

// The two places where the program shows the account library's screens: the signed-out flow of the
// sign-in gate and the terms screen of the terms renewal. Both go through here, so that the gate and
// the renewal can be tested with pages of their own.

struct AuthFlowArgs {
    const VexarinAuthConfig *config = nullptr;
    VexarinAuthController *controller = nullptr;
    std::optional<QString> resetToken;
    std::optional<QString> email;
    // The service ended the last session: the sign-in page says so.
    bool sessionExpired = false;
    // Called with the signed-in outcome; the controller has already signed the session in.
    std::function<void(std::shared_ptr<const VexarinAuthSigned>)> onSignedIn;
};
using AuthFlowFactory = std::function<QWidget *(AuthFlowArgs args, QWidget *parent)>;

struct TermsScreenArgs {
    VexarinAuthController *controller = nullptr;
    const VexarinAuthConfig *config = nullptr;
    // The account texts below the screen (the changed-terms title and body).
    std::shared_ptr<const VexarinAuthLocalizations> texts;
    std::shared_ptr<const VexarinAuthTermsRequired> outcome;
    // The scope's outcome router.
    std::function<QCoro::Task<>(VexarinAuthOutcomePtr)> onOutcome;
};
using TermsScreenFactory = std::function<QWidget *(TermsScreenArgs args, QWidget *parent)>;

// The account library's flow and terms screen.
QWidget *makeAuthFlow(AuthFlowArgs args, QWidget *parent);
QWidget *makeTermsScreen(TermsScreenArgs args, QWidget *parent);

} // namespace lumaroq
