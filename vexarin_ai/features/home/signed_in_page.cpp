#include "vexarin_ai/features/home/signed_in_page.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/chat/chat_page.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/house_style.h"
#include "vexarin_ai/ui/product_mark.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

ChatViewContext chatViewContextOf(SignedInScope &scope)
{
    ChatViewContext view;
    view.l10n = AppLocalizations::forLocale(QLocale());
    view.answers.strings = view.l10n.strings;
    AppServices *services = &scope.services();
    view.answers.openExternal = [services](const QUrl &url) { services->openExternal(url); };
    view.transcribe = [services](QByteArray audio, QString fileName) {
        return services->api().transcribe(std::move(audio), std::move(fileName));
    };
    view.models = &scope.models();
    view.device = scope.deviceService();
    view.directory = &scope.connectionDirectory();
    view.projects = &scope.projects();
    view.conversations = &scope.conversations();
    QPointer<ConversationListController> library(view.conversations);
    view.refreshConversations = [library] {
        if (library)
            (void)library->refresh();
    };
    return view;
}

SignedInPage::SignedInPage(SignedInScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_name(new QLabel(this)), m_chat(nullptr)
{
    setObjectName(QStringLiteral("signed-in-page"));
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const AppTheme theme = HouseStyle::themeOf(this);

    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    row->addWidget(new ProductMark(24, std::nullopt, bar));
    m_name->setObjectName(QStringLiteral("signed-in-name"));
    m_name->setFont(theme.text[VexarinTextTheme::TitleSmall].font);
    row->addWidget(m_name, 1);
    auto *signOut = new QPushButton(strings.signOut(), bar);
    signOut->setObjectName(QStringLiteral("sign-out"));
    signOut->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    // A sign-out waits a moment for the deletes still pending: the ring says the window is
    // finishing, and the button stays off meanwhile.
    auto *finishing = new ProgressRing(20, bar);
    finishing->setObjectName(QStringLiteral("signed-in-finishing"));
    finishing->setStrokeWidth(2);
    finishing->setVisible(m_scope.finishing());
    row->addWidget(finishing);
    row->addWidget(signOut);
    signOut->setEnabled(!m_scope.finishing());
    connect(&m_scope, &SignedInScope::finishingChanged, this, [finishing, signOut](bool busy) {
        finishing->setVisible(busy);
        signOut->setEnabled(!busy);
    });

    QPointer<MeController> me(&m_scope.me());
    ChatContext chat {m_scope.services().api()};
    chat.projects = &m_scope.projects();
    chat.conversations = &m_scope.conversations();
    chat.refreshAccount = [me] {
        if (me)
            me->refresh();
    };
    m_chat = new ChatPage(chat, chatViewContextOf(m_scope), std::nullopt, std::nullopt, std::nullopt, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_chat, 1);

    connect(signOut, &QPushButton::clicked, this, [this] {
        if (auto *navigator = VexarinNavigator::of(this))
            navigator->popToFirst();
        (void)m_scope.signOut();
    });
    connect(&m_scope.me(), &MeController::changed, this, &SignedInPage::rebuild);
    rebuild();
}

void SignedInPage::rebuild()
{
    const auto &me = m_scope.me().me();
    const QString name = me ? (me->userName.isEmpty() ? me->userEmail : me->userName) : QString();
    m_name->setText(name);
}

} // namespace lumaroq
