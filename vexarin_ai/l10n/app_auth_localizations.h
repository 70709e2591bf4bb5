#pragma once

#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_auth/l10n/vexarin_auth_localizations.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace lumaroq {

// The account texts as the program shows them: the account library's texts of one language, with
// the program's own wording for the failures that concern this product.
class AppAuthLocalizations : public VexarinAuthLocalizations {
public:
    explicit AppAuthLocalizations(const QString &languageCode = QStringLiteral("en"));
    // Account texts of one's own beside the program's texts (tests).
    AppAuthLocalizations(VexarinAuthLocalizations texts, AppStrings strings);

    // The locale's canonical language code when it is one of the nine, else English.
    static AppAuthLocalizations forLocale(const QLocale &locale);

    const AppStrings &strings() const { return m_strings; }

    std::optional<QString> failure(const VexarinAuthFailure &failure, const QString &product = {}) const override;

    // The same failure, worded as throttled, with the waiting time the service gave anywhere.
    static VexarinAuthFailure throttledFrom(const VexarinAuthFailure &failure);
    // The "reason" of a denial in the body of the failure's service exception; none without one.
    static std::optional<QString> denialReason(const VexarinAuthFailure &failure);

private:
    AppStrings m_strings;
};

} // namespace lumaroq
