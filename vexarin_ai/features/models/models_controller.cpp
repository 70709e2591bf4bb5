#include "vexarin_ai/features/models/models_controller.h"

#include "vexarin_ai/api/assistant_api.h"

#include <QLoggingCategory>
#include <QPointer>

namespace lumaroq {

Q_LOGGING_CATEGORY(lcModels, "lumaroq.models")

ModelsController::ModelsController(AssistantApi &api, QObject *parent) : ChangeNotifier(parent), m_api(api) {}

VexarinSharedFuture<void> ModelsController::ensureLoaded()
{
    if (!m_loading)
        return refresh();
    return *m_loading;
}

VexarinSharedFuture<void> ModelsController::refresh()
{
    auto future = VexarinSharedFuture<void>::pending();
    m_loading = future;
    load(future);
    return future;
}

QCoro::Task<> ModelsController::load(VexarinSharedFuture<void> done)
{
    QPointer<ModelsController> self(this);
    try {
        ModelCatalog catalog = co_await m_api.models();
        if (self) {
            m_catalog = std::move(catalog);
            notify();
        }
    } catch (...) {
        qCDebug(lcModels) << "The model catalogue did not load";
        // Only this load is forgotten: a newer refresh may already be the one handed out.
        if (self && m_loading && *m_loading == done)
            m_loading.reset();
    }
    done.complete();
}

} // namespace lumaroq
