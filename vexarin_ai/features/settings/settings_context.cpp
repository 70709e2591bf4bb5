#include "vexarin_ai/features/settings/settings_context.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/bridge/device_service.h"

namespace lumaroq {

namespace {

// A plain function, so that the running sign-out owns its arguments (a coroutine lambda's captures
// would go with the function object that made it).
QCoro::Task<> signOutVia(QPointer<SignedInScope> scope, QPointer<AppServices> services)
{
    if (scope) {
        auto signingOut = scope->signOut();
        co_await std::move(signingOut);
    } else if (services) {
        auto signingOut = services->auth().signOut();
        co_await signingOut;
    }
}

} // namespace

SettingsContext settingsContextOf(SignedInScope &scope)
{
    AppServices &services = scope.services();
    SettingsContext context {services};
    context.me = &scope.me();
    context.models = &scope.models();
    context.device = scope.deviceService();
    QPointer<SignedInScope> signedIn(&scope);
    QPointer<AppServices> root(&services);
    context.signOut = [signedIn, root] { return signOutVia(signedIn, root); };
    context.newMemoryController = [signedIn]() -> MemoryController * {
        return signedIn ? signedIn->newMemoryController() : nullptr;
    };
    context.bridge.openExternal = [root](const QUrl &url) {
        if (root)
            (void)root->openExternal(url);
    };
    return context;
}

} // namespace lumaroq
