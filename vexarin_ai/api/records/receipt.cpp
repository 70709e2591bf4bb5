#include "vexarin_ai/api/records/receipt.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

bool Receipt::fromFreeAllowance() const
{
    double free = 0;
    bool othersPaid = false;
    for (const auto &[source, amount] : funded) {
        if (source == u"free")
            free = amount;
        else if (amount > 0)
            othersPaid = true;
    }
    return free > 0 && !othersPaid;
}

Receipt Receipt::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Receipt r;
    r.steps = json::integer(json::member(j, "steps"));
    r.tier = json::text(json::member(j, "tier"));
    r.amountEur = json::real(json::member(j, "amount_eur"));
    r.apiPriceEur = json::optReal(json::member(j, "api_price_eur"));
    const Json &funded = json::member(j, "funded");
    if (funded.is_object()) {
        for (const auto &[key, value] : funded.items()) {
            if (const auto amount = json::optReal(value))
                r.funded.append({json::qs(key), *amount});
        }
    }
    r.toolsUnavailable = json::flag(json::member(j, "tools_unavailable"));
    r.savedPct = json::real(json::member(j, "saved_pct"));
    r.freeRetry = json::flag(json::member(j, "free_retry"));
    return r;
}

} // namespace lumaroq
