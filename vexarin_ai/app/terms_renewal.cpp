#include "vexarin_ai/app/terms_renewal.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/l10n/terms_changed_localizations.h"
#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_kit/session/vexarin_session.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QPointer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

std::shared_ptr<const VexarinAuthTermsRequired> termsOutcomeFor(const VexarinAuthController &controller,
                                                                 const AssistantTermsRequired &failure)
{
    auto outcome = std::make_shared<VexarinAuthTermsRequired>();
    outcome->status = QStringLiteral("terms_required");
    outcome->continueToken = failure.continueToken;
    const auto &server = controller.serverConfig();
    if (server)
        outcome->product = server->productName;
    outcome->termsUrl = failure.termsUrl;
    if (!outcome->termsUrl && server)
        outcome->termsUrl = server->termsUrl;
    if (server)
        outcome->privacyUrl = server->privacyUrl;
    return outcome;
}

} // namespace

TermsRenewalPage::TermsRenewalPage(VexarinAuthController &controller, const VexarinAuthConfig &config,
                                   AssistantTermsRequired failure, TermsScreenFactory screen, QWidget *parent)
    : QWidget(parent), m_scratch(std::make_unique<VexarinSession>()),
      m_controller(new VexarinAuthController(controller.api(), *m_scratch, {})),
      m_outcome(termsOutcomeFor(controller, failure))
{
    setObjectName(QStringLiteral("terms-renewal"));
    const AppLocalizations l10n = AppLocalizations::forLocale(QLocale());
    auto texts = std::make_shared<const TermsChangedLocalizations>(l10n.auth->languageCode(), l10n.strings);

    QPointer<TermsRenewalPage> self(this);
    auto onOutcome = [self](VexarinAuthOutcomePtr outcome) -> QCoro::Task<> {
        const auto *signedIn = outcome ? outcome->as<VexarinAuthSigned>() : nullptr;
        if (!self || !signedIn)
            co_return;
        if (auto *navigator = VexarinNavigator::of(self))
            navigator->pop(QVariant::fromValue(std::shared_ptr<const VexarinAuthSigned>(outcome, signedIn)));
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen(TermsScreenArgs {.controller = m_controller,
                                              .config = &config,
                                              .texts = std::move(texts),
                                              .outcome = m_outcome,
                                              .onOutcome = std::move(onOutcome)},
                             this));
}

TermsRenewalPage::~TermsRenewalPage()
{
    // The controller first, then the scratch session it signs into; an operation still running
    // holds the controller until it ends.
    m_controller->dispose();
    m_controller->deleteLater();
    m_scratch->dispose();
    m_scratch.release()->deleteLater();
}

QCoro::Task<bool> promptTermsRenewal(VexarinAuthController &controller, const VexarinAuthConfig &config,
                                     VexarinNavigator *navigator, VexarinSession &session,
                                     AssistantTermsRequired failure, TermsScreenFactory screen)
{
    const VexarinCredentialPtr noted = session.credential();
    QPointer<VexarinNavigator> root(navigator);
    QPointer<VexarinSession> guard(&session);
    if (!noted)
        co_return false;
    if (!root) {
        co_await session.signOut(VexarinSignOutReason::userRequested);
        co_return false;
    }
    auto *page = new TermsRenewalPage(controller, config, std::move(failure), std::move(screen));
    const QVariant result = co_await root->push(page);
    if (!guard)
        co_return false;
    const auto signedIn = result.value<std::shared_ptr<const VexarinAuthSigned>>();
    const VexarinCredentialPtr current = session.credential();

    if (current != noted) {
        // An ordinary refresh by another request while the page was open leaves the same account
        // signed in: the acceptance still holds for it, and dropping the new credential would
        // report as failed what the service recorded as accepted.
        if (!signedIn || !current)
            co_return false;
        const VexarinCredentialPtr fresh = signedIn->toCredential(signedIn->userId());
        if (fresh->accountId != current->accountId)
            co_return false;
        co_await session.credentialRefreshed(current, fresh);
        co_return guard && session.credential() == fresh;
    }
    if (!signedIn) {
        co_await session.signOut(VexarinSignOutReason::userRequested);
        co_return false;
    }
    const VexarinCredentialPtr fresh = signedIn->toCredential(signedIn->userId());
    if (fresh->accountId == noted->accountId)
        co_await session.credentialRefreshed(noted, fresh);
    else
        co_await session.signIn(fresh);
    co_return guard && session.credential() == fresh;
}

} // namespace lumaroq
