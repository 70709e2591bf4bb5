#include "vexarin_auth/ui/vexarin_auth_screen_parts.h"

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_field.h"
#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_auth_validators.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"

#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QPointer>
#include <QVBoxLayout>

void vexarinShowBanner(VexarinAuthMessage *banner, const std::optional<QString> &text, bool isError)
{
    if (text)
        banner->setMessage(*text, isError);
    banner->setVisible(text.has_value());
}

std::optional<QString> vexarinFailureText(const VexarinAuthLocalizations &texts,
                                          const std::shared_ptr<const VexarinAuthFailure> &failure,
                                          const QString &product)
{
    return failure ? texts.failure(*failure, product) : std::nullopt;
}

std::optional<QString> vexarinFieldError(const std::shared_ptr<const VexarinAuthFailure> &failure,
                                         const QString &field)
{
    return failure ? failure->fieldError(field) : std::nullopt;
}

VexarinAuthField *vexarinEmailField(const VexarinAuthLocalizations &texts, const QString &key)
{
    auto *field = new VexarinAuthField(texts.email(), key);
    field->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    field->setAutofillHints({QStringLiteral("email")});
    field->setValidator([&texts](const QString &text) { return validateEmail(texts, text); });
    return field;
}

void vexarinBackToFirstPage(QWidget *page, const std::optional<QString> &message)
{
    // Both found before the page leaves its navigator.
    QPointer<VexarinSnackBarHost> host = VexarinSnackBarHost::of(page);
    if (VexarinNavigator *navigator = VexarinNavigator::of(page))
        navigator->popToFirst();
    if (message && host)
        host->showSnackBar(*message);
}

VexarinAuthMessage *vexarinAddBanner(VexarinAuthPage *page)
{
    auto *banner = new VexarinAuthMessage;
    banner->setVisible(false);
    page->addContent(banner);
    return banner;
}

QVBoxLayout *vexarinColumn(QWidget *holder, int spacing)
{
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

VexarinSubmitButton *vexarinAddBackToSignIn(VexarinAuthPage *page, const QString &label, const QString &key)
{
    auto *back = new VexarinSubmitButton(label, key, [page] { vexarinBackToFirstPage(page); });
    page->addContent(back);
    return back;
}

QCoro::Task<> vexarinShowFailureOrRoute(QWidget *page, const VexarinAuthScope &scope, VexarinAuthOutcomePtr outcome,
                                        std::shared_ptr<const VexarinAuthFailure> &failure,
                                        std::function<void()> rebuild)
{
    if (!outcome)
        co_return;
    failure = std::dynamic_pointer_cast<const VexarinAuthFailure>(outcome);
    rebuild();
    if (!failure)
        co_await scope.onOutcome(page, std::move(outcome));
}

QCoro::Task<> vexarinSocialSignIn(QWidget *page, VexarinAuthController &controller, bool google,
                                  std::function<QCoro::Task<>(VexarinAuthOutcomePtr)> handle)
{
    QPointer<QWidget> alive(page);
    // Named first: g++ 12 destroys a temporary task inside a co_await expression twice.
    QCoro::Task<VexarinAuthOutcomePtr> pending = google ? controller.signInWithGoogle() : controller.signInWithApple();
    VexarinAuthOutcomePtr outcome = co_await std::move(pending);
    if (!alive)
        co_return;
    co_await handle(std::move(outcome));
}
