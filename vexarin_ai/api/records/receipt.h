#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace lumaroq {

// What a turn cost and how it ran.
struct Receipt {
    qint64 steps = 0;
    QString tier;
    double amountEur = 0;                 // what the user pays beyond the API price
    std::optional<double> apiPriceEur;
    QList<QPair<QString, double>> funded; // who paid how much, in the service's order
    bool toolsUnavailable = false;
    double savedPct = 0;                  // estimated saving against the strongest model
    bool freeRetry = false;

    // The free allowance alone paid the turn.
    bool fromFreeAllowance() const;

    bool operator==(const Receipt &) const = default;

    static Receipt fromJson(const Json &j);
};

} // namespace lumaroq
