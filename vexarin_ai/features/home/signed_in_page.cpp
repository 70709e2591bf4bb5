#include "vexarin_ai/features/home/signed_in_page.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/balance/balance_card.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/house_style.h"
#include "vexarin_ai/ui/product_mark.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

SignedInPage::SignedInPage(SignedInScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_name(new QLabel(this)), m_body(new QVBoxLayout)
{
    setObjectName(QStringLiteral("signed-in-page"));
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const AppTheme theme = HouseStyle::themeOf(this);

    auto *card = new QWidget(this);
    card->setMinimumWidth(360);
    card->setMaximumWidth(420);
    auto *column = new QVBoxLayout(card);
    column->setSpacing(16);
    column->addWidget(new ProductMark(48, std::nullopt, card), 0, Qt::AlignHCenter);
    m_name->setObjectName(QStringLiteral("signed-in-name"));
    m_name->setFont(theme.text[VexarinTextTheme::HeadlineSmall].font);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setWordWrap(true);
    column->addWidget(m_name);
    column->addLayout(m_body);
    auto *signOut = new QPushButton(strings.signOut(), card);
    signOut->setObjectName(QStringLiteral("sign-out"));
    signOut->setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));
    column->addWidget(signOut);

    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(2);

    connect(signOut, &QPushButton::clicked, this, [this] {
        if (auto *navigator = VexarinNavigator::of(this))
            navigator->popToFirst();
        m_scope.services().auth().signOut();
    });
    connect(&m_scope.me(), &MeController::changed, this, &SignedInPage::rebuild);
    rebuild();
}

void SignedInPage::rebuild()
{
    const MeController &controller = m_scope.me();
    const auto &me = controller.me();
    QString name = me ? (me->userName.isEmpty() ? me->userEmail : me->userName) : QString();
    m_name->setText(name);
    m_name->setVisible(!name.isEmpty());

    if (m_content)
        m_content->deleteLater();
    if (me) {
        m_content = new BalanceCard(me->balance, me->plan, this);
    } else if (controller.error()) {
        QPointer<MeController> target(&m_scope.me());
        m_content = new ErrorRetry(AppLocalizations::forLocale(QLocale()), controller.error(), [target] {
            if (target)
                target->refresh();
        }, this);
    } else {
        auto *busy = new QProgressBar(this);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        m_content = busy;
    }
    m_body->addWidget(m_content);
}

} // namespace lumaroq
