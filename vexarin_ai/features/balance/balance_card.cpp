#include "vexarin_ai/features/balance/balance_card.h"

#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/format_helpers.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

QLabel *styled(const QString &text, const VexarinTextStyle &style, QColor TonalScheme::*colour, QWidget *parent)
{
    // Every line starts at the card's side: an amount or a status from the service would take its own.
    auto *label = vexarinPlainLabel(ownLine(text, parent->layoutDirection()), parent);
    label->setFont(style.font);
    label->setWordWrap(true);
    setTextColour(label, colour);
    return label;
}

void styleNotice(QLabel *notice)
{
    const AppTheme theme = HouseStyle::themeOf(notice);
    QFont font = theme.text[VexarinTextTheme::BodyMedium].font;
    font.setWeight(QFont::DemiBold);
    notice->setFont(font);
    notice->setWordWrap(true);
    setTextColour(notice, &TonalScheme::error);
}

} // namespace

BalanceCard::BalanceCard(Balance balance, std::optional<Plan> plan, QWidget *parent)
    : QFrame(parent), m_balance(std::move(balance)), m_plan(std::move(plan))
{
    setObjectName(QStringLiteral("balance-card"));
    setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const AppTheme theme = HouseStyle::themeOf(this);
    const auto onSurface = &TonalScheme::onSurface;
    const auto muted = &TonalScheme::onSurfaceVariant;
    const auto &small = theme.text[VexarinTextTheme::BodySmall];

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    column->addWidget(styled(strings.balance().toUpper(), theme.text[VexarinTextTheme::LabelMedium], onSurface, this));
    column->addSpacing(4);
    auto *available = styled(formatEur(strings, m_balance.availableEur), theme.text[VexarinTextTheme::HeadlineSmall],
                             onSurface, this);
    available->setObjectName(QStringLiteral("balance-available"));
    column->addWidget(available);
    if (m_balance.reservedEur > 0) {
        auto *reserved = styled(strings.reserved() + QStringLiteral(": ") + formatEur(strings, m_balance.reservedEur),
                                small, muted, this);
        reserved->setObjectName(QStringLiteral("balance-reserved"));
        column->addWidget(reserved);
    }
    if (m_plan) {
        column->addSpacing(6);
        auto *name = styled(strings.planName(m_plan->code), theme.text[VexarinTextTheme::TitleSmall], onSurface, this);
        name->setObjectName(QStringLiteral("plan-name"));
        column->addWidget(name);
        if (const auto status = strings.planStatus(m_plan->status)) {
            auto *line = styled(*status, small, muted, this);
            line->setObjectName(QStringLiteral("plan-status"));
            column->addWidget(line);
        }
        if (m_plan->periodEnd) {
            const QString date = QLocale().toString(m_plan->periodEnd->toLocalTime().date(), QLocale::ShortFormat);
            auto *line = styled(strings.planPeriodEnd(date), small, muted, this);
            line->setObjectName(QStringLiteral("plan-period-end"));
            column->addWidget(line);
        }
    }
    struct Allowance {
        const std::optional<double> &amount;
        QString label;
        const char *key;
    };
    const Allowance allowances[] = {
        {m_balance.freeEur, strings.balanceFree(), "balance-free"},
        {m_balance.freeDailyLeftEur, strings.balanceFreeToday(), "balance-free-today"},
        {m_balance.planEur, strings.balancePlan(), "balance-plan"},
        {m_balance.topupEur, strings.balanceTopup(), "balance-topup"},
    };
    bool spaced = false;
    for (const auto &allowance : allowances) {
        if (!allowance.amount)
            continue;
        if (!spaced) {
            column->addSpacing(6);
            spaced = true;
        }
        column->addSpacing(2);
        auto *row = new QWidget(this);
        row->setObjectName(QString::fromLatin1(allowance.key));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(styled(allowance.label, small, muted, row), 1);
        auto *amount = styled(formatEur(strings, *allowance.amount), small, muted, row);
        amount->setWordWrap(false);
        amount->setObjectName(QStringLiteral("amount"));
        line->addWidget(amount, 0, Qt::AlignRight);
        column->addWidget(row);
    }
    if (m_balance.availableEur <= 0) {
        column->addSpacing(6);
        column->addWidget(new BalanceTooLowNotice(this));
    }
}

BalanceTooLowNotice::BalanceTooLowNotice(QWidget *parent)
    : QLabel(AppStrings::forLocale(QLocale()).balanceTooLow(), parent)
{
    setObjectName(QStringLiteral("balance-too-low"));
    styleNotice(this);
}

FreeLimitNotice::FreeLimitNotice(std::optional<QString> scope, QWidget *parent)
    : QLabel(AppStrings::forLocale(QLocale()).freeLimit(scope), parent), m_scope(std::move(scope))
{
    setObjectName(QStringLiteral("free-limit"));
    styleNotice(this);
}

} // namespace lumaroq
