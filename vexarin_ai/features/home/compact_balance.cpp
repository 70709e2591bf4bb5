#include "vexarin_ai/features/home/compact_balance.h"

#include "vexarin_ai/features/balance/balance_card.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/format_helpers.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

void paint(QWidget *label, const QFont &font, QColor TonalScheme::*colour)
{
    label->setFont(font);
    setTextColour(label, colour);
}

} // namespace

CompactBalance::CompactBalance(const MeController &me, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compact-balance"));
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const AppTheme theme = HouseStyle::themeOf(this);
    const QFont small = theme.text[VexarinTextTheme::BodySmall].font;
    const auto muted = &TonalScheme::onSurfaceVariant;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeading);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *label = new QLabel(strings.balance(), this);
    paint(label, small, muted);
    row->addWidget(label);
    row->addSpacing(8);
    const auto &summary = me.me();
    if (summary) {
        auto *amount = vexarinPlainLabel(ownLine(formatEur(strings, summary->balance.availableEur), layoutDirection()), this);
        amount->setObjectName(QStringLiteral("compact-balance-amount"));
        QFont bold = small;
        bold.setWeight(QFont::DemiBold);
        paint(amount, bold, &TonalScheme::onSurface);
        row->addWidget(amount);
    }
    row->addStretch(1);
    if (summary && summary->plan) {
        auto *plan = new OneLineLabel(strings.planName(summary->plan->code), this);
        plan->setObjectName(QStringLiteral("compact-balance-plan"));
        paint(plan, small, muted);
        // Gives way before the amount does.
        plan->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(plan, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    if (summary && summary->balance.availableEur <= 0) {
        column->addSpacing(4);
        column->addWidget(new BalanceTooLowNotice(this));
    }
}

} // namespace lumaroq
