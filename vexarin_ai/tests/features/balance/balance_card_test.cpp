#include "vexarin_ai/features/balance/balance_card.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

QString textOf(const QWidget &root, const char *key)
{
    const auto *label = root.findChild<QLabel *>(QString::fromLatin1(key));
    return label ? label->text() : QString();
}

} // namespace

TEST(BalanceCardTest, AmountsAndTheTooLowNotice)
{
    struct Case { const char *why; double available; bool tooLow; };
    const Case cases[] = {
        {"exactly 0", 0, true},
        {"below 0", -1.5, true},
        {"below one cent", 0.004, false},
        {"plenty", 12.5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        BalanceCard card(Balance {.availableEur = c.available});
        EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("balance-too-low")) != nullptr, c.tooLow);
        EXPECT_FALSE(textOf(card, "balance-available").isEmpty());
    }
    EXPECT_TRUE(textOf(BalanceCard(Balance {.availableEur = -1.5}), "balance-available").contains(QLatin1Char('-')));
    EXPECT_TRUE(textOf(BalanceCard(Balance {.availableEur = 0.004}), "balance-available").contains(QStringLiteral("0040")));
}

TEST(BalanceCardTest, ReservedAndAllowanceRows)
{
    BalanceCard none(Balance {.reservedEur = 0, .availableEur = 3});
    EXPECT_FALSE(none.findChild<QLabel *>(QStringLiteral("balance-reserved")));
    for (const char *key : {"balance-free", "balance-free-today", "balance-plan", "balance-topup"})
        EXPECT_FALSE(none.findChild<QWidget *>(QString::fromLatin1(key))) << key;

    BalanceCard some(Balance {.reservedEur = 0.5, .availableEur = 3, .freeEur = 0, .topupEur = 2});
    EXPECT_TRUE(textOf(some, "balance-reserved").startsWith(QStringLiteral("Reserved: ")));
    EXPECT_TRUE(some.findChild<QWidget *>(QStringLiteral("balance-free"))) << "an allowance sent as 0 is a row";
    EXPECT_FALSE(some.findChild<QWidget *>(QStringLiteral("balance-free-today")));
    EXPECT_FALSE(some.findChild<QWidget *>(QStringLiteral("balance-plan")));
    EXPECT_TRUE(some.findChild<QWidget *>(QStringLiteral("balance-topup")));
}

TEST(BalanceCardTest, PlanLines)
{
    BalanceCard plus(Balance {.availableEur = 1}, Plan {.code = QStringLiteral("plus"), .status = QStringLiteral("active")});
    EXPECT_EQ(textOf(plus, "plan-name"), QStringLiteral("Plus plan"));
    EXPECT_FALSE(plus.findChild<QLabel *>(QStringLiteral("plan-status")));
    EXPECT_FALSE(plus.findChild<QLabel *>(QStringLiteral("plan-period-end")));

    BalanceCard odd(Balance {.availableEur = 1},
                    Plan {.code = QStringLiteral("team"), .status = QStringLiteral("paused"),
                          .periodEnd = QDateTime(QDate(2027, 1, 31), QTime(12, 0), Qt::UTC)});
    EXPECT_EQ(textOf(odd, "plan-name"), QStringLiteral("Plan: team"));
    EXPECT_EQ(textOf(odd, "plan-status"), QStringLiteral("paused")) << "shown as the service sent it";
    EXPECT_TRUE(textOf(odd, "plan-period-end").startsWith(QStringLiteral("Current period ends ")));

    BalanceCard noPlan(Balance {.availableEur = 1});
    EXPECT_FALSE(noPlan.findChild<QLabel *>(QStringLiteral("plan-name")));
}

TEST(FreeLimitNoticeTest, WordedByScope)
{
    EXPECT_EQ(FreeLimitNotice(QStringLiteral("monthly")).text(), QStringLiteral("This month's free allowance is used up."));
    EXPECT_EQ(FreeLimitNotice(QStringLiteral("stronger")).text(), QStringLiteral("You've used this month's stronger-model tries."));
    EXPECT_EQ(FreeLimitNotice(std::nullopt).text(), QStringLiteral("Today's free allowance is used up."));
    EXPECT_EQ(BalanceTooLowNotice().text(), QStringLiteral("Your Lumaroq balance is too low."));
}

// Both notices are set alike: medium body text in the error colour, weight 600.
TEST(FreeLimitNoticeTest, StyledAsTheBalanceNotice)
{
    const BalanceTooLowNotice balance;
    const FreeLimitNotice limit(QStringLiteral("monthly"));
    EXPECT_EQ(limit.font().weight(), 600);
    EXPECT_EQ(limit.font(), balance.font());
    EXPECT_EQ(limit.palette().color(QPalette::WindowText), balance.palette().color(QPalette::WindowText));
}

} // namespace lumaroq::test
