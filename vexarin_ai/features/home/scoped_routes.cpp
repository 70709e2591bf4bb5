#include "vexarin_ai/features/home/scoped_routes.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/app/terms_renewal.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/chat/page/chat_page.h"
#include "vexarin_ai/features/connections/connections_screen.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/recipes/recipes_screen.h"
#include "vexarin_ai/features/settings/settings_context.h"
#include "vexarin_ai/features/settings/settings_screen.h"

namespace lumaroq {

namespace {

QCoro::Task<QVariant> nothing()
{
    co_return QVariant();
}

} // namespace

ChatContext ScopedRoutes::chatContext() const
{
    ChatContext chat {services.api()};
    chat.notices = services.desktop();
    QPointer<MeController> summary(&me);
    chat.refreshAccount = [summary] {
        if (summary)
            (void)summary->refresh();
    };
    chat.projects = projects;
    chat.conversations = &conversations;
    return chat;
}

ChatViewContext ScopedRoutes::chatViewContext() const
{
    ChatViewContext view;
    view.l10n = AppLocalizations::forLocale(QLocale());
    view.answers.strings = view.l10n.strings;
    AppServices *app = &services;
    view.answers.openExternal = [app](const QUrl &url) { (void)app->openExternal(url); };
    view.transcribe = [app](QByteArray audio, QString fileName) {
        return app->api().transcribe(std::move(audio), std::move(fileName));
    };
    view.models = &models;
    view.device = device;
    view.directory = &directory;
    view.projects = projects;
    view.conversations = &conversations;
    view.sidePanel = panel;
    QPointer<ConversationListController> library(&conversations);
    view.refreshConversations = [library] {
        if (library)
            (void)library->refresh();
    };
    view.drafts = &services.drafts();
    return view;
}

ChatPage *ScopedRoutes::chatPage(std::optional<QString> conversationId, std::optional<QString> projectId,
                                 std::optional<QString> initialText) const
{
    return new ChatPage(chatContext(), chatViewContext(), std::move(conversationId), std::move(projectId),
                        std::move(initialText));
}

QWidget *ScopedRoutes::connectionsPage() const
{
    return new ConnectionsScreen(services, directory);
}

QWidget *ScopedRoutes::recipesPage() const
{
    return new RecipesScreen(services, me, directory);
}

QWidget *ScopedRoutes::settingsPage() const
{
    SettingsContext context = scope ? settingsContextOf(*scope) : SettingsContext {services};
    // The objects captured with these routes, not whatever the scope holds by now.
    context.me = &me;
    context.models = &models;
    context.device = device;
    return new SettingsScreen(std::move(context));
}

QCoro::Task<QVariant> ScopedRoutes::push(QWidget *page) const
{
    if (!navigator) {
        delete page;
        return nothing();
    }
    return navigator->push(page);
}

ScopedRoutes scopedRoutes(SignedInScope &scope, SidePanelController *panel)
{
    ScopedRoutes routes {scope.services(), scope.conversations(), scope.me(), scope.connectionDirectory(),
                         scope.models()};
    routes.device = scope.deviceService();
    routes.projects = &scope.projects();
    routes.panel = panel;
    routes.navigator = scope.services().navigator();
    routes.scope = &scope;
    return routes;
}

QCoro::Task<QVariant> scopedRoute(SignedInScope &scope, QWidget *page, SidePanelController *panel)
{
    return scopedRoutes(scope, panel).push(page);
}

QCoro::Task<> pushThenRefresh(QPointer<VexarinNavigator> navigator, QWidget *page,
                              QPointer<ConversationListController> library)
{
    if (!navigator) {
        delete page;
        co_return;
    }
    // A changed-terms page stays on top: closing it is how the user declines, which signs them out.
    if (auto *terms = qobject_cast<TermsRenewalPage *>(navigator->current()))
        co_await navigator->pushBelow(page, terms);
    else
        co_await navigator->push(page);
    // A navigator that has gone ended the page with itself: the program is ending, and the services the
    // library would reload through may be gone already.
    if (library && navigator)
        (void)library->refresh();
}

ChatViewContext chatViewContextOf(SignedInScope &scope)
{
    return scopedRoutes(scope).chatViewContext();
}

} // namespace lumaroq
