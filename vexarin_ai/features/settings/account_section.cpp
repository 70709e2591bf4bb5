#include "vexarin_ai/features/settings/account_section.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/balance/balance_card.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/settings/settings_row.h"
#include "vexarin_ai/ui/clear_layout.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_auth/ui/vexarin_delete_account_screen.h"
#include "vexarin_auth/ui/vexarin_set_password_sheet.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QFrame>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    auto *rows = new QVBoxLayout(frame);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(0);
    return frame;
}

} // namespace

AccountSection::AccountSection(SettingsContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_summary(new QVBoxLayout)
{
    setObjectName(QStringLiteral("settings-account"));
    const AppStrings &strings = m_context.l10n.strings;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_summary->setContentsMargins(0, 0, 0, 0);
    m_summary->setSpacing(12);
    column->addLayout(m_summary);

    QFrame *session = card(this);
    session->setObjectName(QStringLiteral("settings-session-card"));
    auto *password = new SettingsRow(QStringLiteral("settings-set-password"), LineIcon::Key, strings.setPassword(), {},
                                     session);
    auto *out = new SettingsRow(QStringLiteral("settings-sign-out"), LineIcon::Logout, strings.signOut(), {}, session);
    session->layout()->addWidget(password);
    session->layout()->addWidget(out);
    column->addWidget(session);
    connect(password, &QAbstractButton::clicked, this, &AccountSection::changePassword);
    connect(out, &QAbstractButton::clicked, this, &AccountSection::signOut);

    column->addSpacing(12);
    QFrame *danger = card(this);
    danger->setObjectName(QStringLiteral("settings-danger-card"));
    auto *deletion = new SettingsRow(QStringLiteral("settings-delete-account"), LineIcon::Bin, strings.deleteAccount(),
                                     strings.deleteAccountHint(), danger);
    deletion->setTone(SettingsRow::Tone::error);
    danger->layout()->addWidget(deletion);
    column->addWidget(danger);
    connect(deletion, &QAbstractButton::clicked, this, &AccountSection::openDeletion);

    if (m_context.me)
        connect(m_context.me, &MeController::changed, this, &AccountSection::rebuildSummary);
    rebuildSummary();
}

void AccountSection::rebuildSummary()
{
    clearLayout(m_summary);
    const std::optional<Me> me = m_context.me ? m_context.me->me() : std::nullopt;
    if (!me)
        return;
    QFrame *profile = card(this);
    profile->setObjectName(QStringLiteral("settings-profile-card"));
    QString detail = me->userEmail;
    if (!me->tenantName.isEmpty())
        detail += QLatin1Char('\n') + me->tenantName;
    auto *row = new SettingsRow(QStringLiteral("settings-profile"), LineIcon::Person,
                                me->userName.isEmpty() ? me->userEmail : me->userName, detail, profile);
    row->setTappable(false);
    profile->layout()->addWidget(row);
    m_summary->addWidget(profile);
    m_summary->addWidget(new BalanceCard(me->balance, me->plan, this));
}

bool AccountSection::hasPassword() const
{
    // Not reported: the forms ask for the current password, which the service checks anyway.
    return m_context.services.hasPassword().value_or(true);
}

void AccountSection::changePassword()
{
    (void)showVexarinSetPasswordSheet(this, m_context.services.auth(), hasPassword(), m_context.l10n.auth);
}

void AccountSection::signOut()
{
    // Taken first: closing the pages takes this section away.
    std::function<QCoro::Task<>()> run = m_context.signOut;
    AppServices &services = m_context.services;
    if (VexarinNavigator *navigator = VexarinNavigator::of(this))
        navigator->popToFirst();
    if (run)
        (void)run();
    else
        (void)services.auth().signOut();
}

void AccountSection::openDeletion()
{
    VexarinNavigator *navigator = VexarinNavigator::of(this);
    if (!navigator)
        return;
    QPointer<VexarinNavigator> root(navigator);
    auto *page = new VexarinDeleteAccountScreen(m_context.services.auth(), m_context.services.authConfig().productName,
                                                VexarinDeleteScope::product, {}, {}, {}, hasPassword(),
                                                [root] {
                                                    if (root)
                                                        root->popToFirst();
                                                },
                                                m_context.l10n.auth);
    (void)navigator->push(page);
}

} // namespace lumaroq
