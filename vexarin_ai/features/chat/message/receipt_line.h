#pragma once

#include "vexarin_ai/api/records/receipt.h"
#include "vexarin_ai/l10n/app_strings.h"

#include <QString>

namespace lumaroq {

// The line under an answer that says what its turn took and cost: steps, tier, price and saving,
// joined by " · ", in the strings' language.
QString receiptLine(const AppStrings &strings, const Receipt &receipt);

// The price part of it: a free retry, the free allowance, the amount alone or against the API price.
QString receiptPrice(const AppStrings &strings, const Receipt &receipt);

} // namespace lumaroq
