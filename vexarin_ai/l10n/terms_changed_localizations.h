#pragma once

#include "vexarin_ai/l10n/app_auth_localizations.h"

namespace lumaroq {

// The account texts of the terms renewal page: the terms screen's title and body say that the
// terms have changed, in place of the first-use texts. Neither takes the product name.
class TermsChangedLocalizations : public AppAuthLocalizations {
public:
    // `pageStrings` are the program's texts where the page is shown.
    TermsChangedLocalizations(const QString &languageCode, AppStrings pageStrings);

    QString termsTitle(const QString &product) const override;
    QString termsBody(const QString &product) const override;

private:
    AppStrings m_pageStrings;
};

} // namespace lumaroq
