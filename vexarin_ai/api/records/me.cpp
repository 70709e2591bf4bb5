#include "vexarin_ai/api/records/me.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

Balance Balance::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Balance b;
    b.reservedEur = json::real(json::member(j, "reserved_eur"));
    b.availableEur = json::real(json::member(j, "available_eur"));
    b.freeEur = json::optReal(json::member(j, "free_eur"));
    b.freeDailyLeftEur = json::optReal(json::member(j, "free_daily_left_eur"));
    b.planEur = json::optReal(json::member(j, "plan_eur"));
    b.topupEur = json::optReal(json::member(j, "topup_eur"));
    return b;
}

Plan Plan::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Plan p;
    const QString code = json::text(json::member(j, "code")).trimmed();
    if (!code.isEmpty())
        p.code = code;
    p.status = recordjson::nonEmptyOrNull(json::member(j, "status"));
    p.periodEnd = json::date(json::member(j, "period_end"));
    return p;
}

Me Me::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    const Json &user = json::member(j, "user");
    const Json &tenant = json::member(j, "tenant");
    const Json &features = json::member(j, "features");
    Me me;
    // Whatever its value: a "recipes" switch that is present, even null, means the service decides.
    me.recipesKnown = features.is_object() && features.contains("recipes");
    me.userName = json::text(json::member(user, "name"));
    me.userEmail = json::text(json::member(user, "email"));
    me.tenantName = json::text(json::member(tenant, "name"));
    me.balance = Balance::fromJson(json::member(j, "balance"));
    if (const Json &plan = json::member(j, "plan"); plan.is_object())
        me.plan = Plan::fromJson(plan);
    me.recipesEnabled = json::flag(json::member(features, "recipes"));
    return me;
}

} // namespace lumaroq
