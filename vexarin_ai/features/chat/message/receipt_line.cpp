#include "vexarin_ai/features/chat/message/receipt_line.h"

#include "vexarin_ai/ui/format_helpers.h"

#include <QStringList>

namespace lumaroq {

QString receiptPrice(const AppStrings &strings, const Receipt &receipt)
{
    if (receipt.freeRetry)
        return strings.freeRetry();
    const QString amount = formatEur(strings, receipt.amountEur);
    if (receipt.fromFreeAllowance())
        return strings.receiptFreeAllowance(amount);
    if (!receipt.apiPriceEur)
        return amount;
    return strings.receiptPrice(formatEur(strings, *receipt.apiPriceEur), amount);
}

QString receiptLine(const AppStrings &strings, const Receipt &receipt)
{
    QStringList parts {strings.receiptSteps(receipt.steps)};
    if (!receipt.tier.isEmpty())
        parts << strings.receiptTier(receipt.tier);
    parts << receiptPrice(strings, receipt);
    // A saving below half a percent still shows, as 0 %: the service did estimate one.
    if (receipt.savedPct > 0)
        parts << strings.receiptSaved(receipt.savedPct);
    return parts.join(QStringLiteral(" · "));
}

} // namespace lumaroq
