#include "vexarin_ai/l10n/terms_changed_localizations.h"

namespace lumaroq {

TermsChangedLocalizations::TermsChangedLocalizations(const QString &languageCode, AppStrings pageStrings)
    : AppAuthLocalizations(languageCode)
    , m_pageStrings(std::move(pageStrings))
{
}

QString TermsChangedLocalizations::termsTitle(const QString &) const
{
    return m_pageStrings.termsChangedTitle();
}

QString TermsChangedLocalizations::termsBody(const QString &) const
{
    return m_pageStrings.termsChangedBody();
}

} // namespace lumaroq
