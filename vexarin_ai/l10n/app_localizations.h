#pragma once

#include "vexarin_ai/l10n/app_auth_localizations.h"
#include "vexarin_ai/l10n/app_strings.h"

#include <QLocale>

#include <memory>

namespace lumaroq {

// The texts made for the UI's language: the program's own and the account texts. The app root
// makes one and hands it down; a page that needs other account texts (the terms renewal) passes
// its own account texts below it instead.
struct AppLocalizations {
    QLocale locale;
    AppStrings strings;
    std::shared_ptr<const VexarinAuthLocalizations> auth;

    // Both halves for the locale's language, English when it is not one of the nine.
    static AppLocalizations forLocale(const QLocale &locale);
};

} // namespace lumaroq
