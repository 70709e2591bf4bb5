#include "vexarin_ai/app/account_screens.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_flow.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"
#include "vexarin_auth/ui/vexarin_terms_screen.h"

#include <QVBoxLayout>

namespace lumaroq {

QWidget *makeAuthFlow(AuthFlowArgs args, QWidget *parent)
{
    VexarinAuthFlowOptions options;
    options.texts = AppLocalizations::forLocale(QLocale()).auth;
    options.sessionExpired = args.sessionExpired;
    return new VexarinAuthFlow(*args.config, *args.controller, std::move(args.onSignedIn), std::move(args.resetToken),
                               std::move(args.email), std::move(options), parent);
}

QWidget *makeTermsScreen(TermsScreenArgs args, QWidget *parent)
{
    auto *host = new QWidget(parent);
    auto router = [onOutcome = std::move(args.onOutcome)](QWidget *, VexarinAuthOutcomePtr outcome) {
        return onOutcome(std::move(outcome));
    };
    auto *scope = new VexarinAuthScope(host, *args.controller, *args.config, std::move(router), std::move(args.texts),
                                       VexarinAuthTheme::themeFrom(VexarinAuthTheme::fromPalette(host->palette())));
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VexarinTermsScreen(*scope, std::move(args.outcome), host));
    return host;
}

} // namespace lumaroq
