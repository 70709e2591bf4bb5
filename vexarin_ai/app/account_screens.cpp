#include "vexarin_ai/app/account_screens.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_flow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumaroq {

QWidget *makeAuthFlow(AuthFlowArgs args, QWidget *parent)
{
    VexarinAuthFlowOptions options;
    options.texts = AppLocalizations::forLocale(QLocale()).auth;
    return new VexarinAuthFlow(*args.config, *args.controller, std::move(args.onSignedIn), std::move(args.resetToken),
                               std::move(args.email), std::move(options), parent);
}

// The terms screen is not part of this build yet; a plain note holds its place.
QWidget *makeTermsScreen(TermsScreenArgs, QWidget *parent)
{
    auto *note = new QLabel(QStringLiteral("The terms screen is not available in this build."), parent);
    note->setAlignment(Qt::AlignCenter);
    return note;
}

} // namespace lumaroq
