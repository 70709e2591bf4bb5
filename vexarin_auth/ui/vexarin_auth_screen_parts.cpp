#include "vexarin_auth/ui/vexarin_auth_screen_parts.h"

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_field.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_validators.h"

#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QPointer>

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
