#include "vexarin_ai/l10n/app_localizations.h"

namespace lumaroq {

AppLocalizations AppLocalizations::forLocale(const QLocale &locale)
{
    return {
        .locale = locale,
        .strings = AppStrings::forLocale(locale),
        .auth = std::make_shared<const AppAuthLocalizations>(AppAuthLocalizations::forLocale(locale)),
    };
}

} // namespace lumaroq
