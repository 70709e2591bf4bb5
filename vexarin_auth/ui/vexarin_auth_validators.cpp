#include "vexarin_auth/ui/vexarin_auth_validators.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"

#include <QRegularExpression>

std::optional<QString> validateRequired(const VexarinAuthLocalizations &texts, const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return texts.required();
    return std::nullopt;
}

std::optional<QString> validateEmail(const VexarinAuthLocalizations &texts, const std::optional<QString> &value)
{
    const QString trimmed = value ? value->trimmed() : QString();
    if (trimmed.isEmpty())
        return texts.required();
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!pattern.match(trimmed).hasMatch())
        return texts.invalidEmail();
    return std::nullopt;
}

std::optional<QString> validateNewPassword(const VexarinAuthLocalizations &texts, const std::optional<QString> &value,
                                           int minLength)
{
    if (!value || value->isEmpty())
        return texts.required();
    if (value->size() < minLength)
        return texts.passwordTooShort(minLength);
    return std::nullopt;
}
