#pragma once

#include "vexarin_ai/api/records/me.h"

#include <QFrame>
#include <QLabel>

#include <optional>

namespace lumaroq {

// The balance and the plan in a card: the available amount, what is reserved, the plan with its
// status and period end, the four allowances the service sent, and the too-low notice at 0 or below.
//
// Key texts: "balance-available", "balance-reserved", "plan-name", "plan-status", "plan-period-end",
// "balance-free", "balance-free-today", "balance-plan", "balance-topup", "balance-too-low".
class BalanceCard : public QFrame {
    Q_OBJECT
public:
    explicit BalanceCard(Balance balance, std::optional<Plan> plan = std::nullopt, QWidget *parent = nullptr);

    const Balance &balance() const { return m_balance; }
    const std::optional<Plan> &plan() const { return m_plan; }

private:
    Balance m_balance;
    std::optional<Plan> m_plan;
};

// "Your Lumaroq balance is too low." in the error colour.
class BalanceTooLowNotice : public QLabel {
    Q_OBJECT
public:
    explicit BalanceTooLowNotice(QWidget *parent = nullptr);
};

// The one-line notice of a used-up free allowance, worded by the refusal's scope.
class FreeLimitNotice : public QLabel {
    Q_OBJECT
public:
    explicit FreeLimitNotice(std::optional<QString> scope, QWidget *parent = nullptr);

    const std::optional<QString> &scope() const { return m_scope; }

private:
    std::optional<QString> m_scope;
};

} // namespace lumaroq
