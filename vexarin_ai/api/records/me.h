#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumaroq {

// The account's money, in euros. An amount the service does not send stays none, which is not 0.
struct Balance {
    double reservedEur = 0; // held for running work
    double availableEur = 0;
    std::optional<double> freeEur;          // free allowance left
    std::optional<double> freeDailyLeftEur; // what is left of today's free allowance
    std::optional<double> planEur;          // the plan's allowance left
    std::optional<double> topupEur;         // bought credit

    bool operator==(const Balance &) const = default;

    static Balance fromJson(const Json &j);
};

// The account's plan.
struct Plan {
    QString code = QStringLiteral("free");
    std::optional<QString> status;
    std::optional<QDateTime> periodEnd;

    bool operator==(const Plan &) const = default;

    static Plan fromJson(const Json &j);
};

// The signed-in account's summary: who, which tenant, the money and the feature switches.
struct Me {
    bool recipesKnown = false; // the service speaks of recipes at all
    QString userName;
    QString userEmail;
    QString tenantName;
    Balance balance; // always there: a summary without one reads as zeros
    std::optional<Plan> plan;
    bool recipesEnabled = false;

    bool operator==(const Me &) const = default;

    static Me fromJson(const Json &j);
};

} // namespace lumaroq
