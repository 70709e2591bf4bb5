#pragma once

#include "vexarin_ai/api/records/model_catalog.h"
#include "vexarin_ai/ui/change_notifier.h"

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <optional>

namespace lumaroq {

class AssistantApi;

// The signed-in account's model catalogue, loaded once on first use and again on refresh(). A
// change notifier: changed() after every successful load, never after dispose().
//
// Loads never fail towards their callers: a failed one is forgotten, the catalogue stays as it was
// and the next ensureLoaded() starts afresh, so views may call it every time they build.
class ModelsController : public ChangeNotifier {
    Q_OBJECT
public:
    explicit ModelsController(AssistantApi &api, QObject *parent = nullptr);

    // The empty catalogue (picker off, no models) until a load succeeds.
    const ModelCatalog &catalog() const { return m_catalog; }
    // The load that ensureLoaded() hands out; none before the first call and after a failed load.
    const std::optional<VexarinSharedFuture<void>> &loading() const { return m_loading; }

    // Starts a load on the first call and hands every later caller the same one.
    VexarinSharedFuture<void> ensureLoaded();
    // Always starts a new load and makes it the one ensureLoaded() hands out. Overlapping loads each
    // replace the catalogue when they answer.
    VexarinSharedFuture<void> refresh();

private:
    QCoro::Task<> load(VexarinSharedFuture<void> done);

    AssistantApi &m_api;
    ModelCatalog m_catalog;
    std::optional<VexarinSharedFuture<void>> m_loading;
};

} // namespace lumaroq
