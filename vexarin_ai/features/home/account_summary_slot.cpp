#include "vexarin_ai/features/home/account_summary_slot.h"

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/error_retry.h"

#include <QVBoxLayout>

namespace lumaroq {

AccountSummarySlot::AccountSummarySlot(MeController &me, Loaded loaded, QWidget *parent)
    : QWidget(parent), m_me(&me), m_loaded(std::move(loaded))
{
    setObjectName(QStringLiteral("account-summary"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(&me, &MeController::changed, this, &AccountSummarySlot::rebuild);
    rebuild();
}

void AccountSummarySlot::rebuild()
{
    // Deferred: the retry button that refreshes the summary is itself part of what goes.
    if (m_shown) {
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = nullptr;
    if (!m_me)
        return;
    if (m_me->me()) {
        m_shown = m_loaded(*m_me, this);
    } else if (m_me->error()) {
        QPointer<MeController> me(m_me);
        m_shown = new ErrorRetry(AppLocalizations::forLocale(QLocale()), m_me->error(), [me] {
            if (me)
                (void)me->refresh();
        }, this);
    }
    if (m_shown)
        layout()->addWidget(m_shown);
    setVisible(m_shown != nullptr);
}

} // namespace lumaroq
