#include "vexarin_ai/bridge/bridge_lifecycle.h"

#include "vexarin_ai/app/app_lifecycle.h"
#include "vexarin_ai/bridge/device_service.h"

namespace lumaroq {

BridgeLifecycle::BridgeLifecycle(AppLifecycle &lifecycle, DeviceService *service, QObject *parent)
    : QObject(parent)
    , m_lifecycle(&lifecycle)
{
    if (!service)
        return;
    const QPointer<DeviceService> guarded(service);
    m_handler = lifecycle.addExitRequestHandler([guarded]() -> QCoro::Task<bool> {
        if (guarded) {
            auto stopping = guarded->stop();
            co_await std::move(stopping);
        }
        co_return true;
    });
}

BridgeLifecycle::~BridgeLifecycle()
{
    if (m_lifecycle && m_handler)
        m_lifecycle->removeExitRequestHandler(m_handler);
}

} // namespace lumaroq
