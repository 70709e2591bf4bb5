#pragma once

#include <QString>

#include <exception>

namespace lumaroq {

struct AppLocalizations;

// One localized sentence for any failure: the assistant's own refusals (attachments, closed
// approvals, a busy conversation, nothing to undo, a used-up free allowance) in the program's
// words, everything else in the account library's wording of service failures.
QString errorTextOf(const AppLocalizations &l10n, const std::exception &error);
QString errorTextOf(const AppLocalizations &l10n, const std::exception_ptr &error);

} // namespace lumaroq
