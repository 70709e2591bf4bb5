#include "vexarin_ai/features/balance/me_controller.h"

#include "vexarin_ai/api/assistant_api.h"

#include <QPointer>

namespace lumaroq {

MeController::MeController(AssistantApi &api, QObject *parent) : ChangeNotifier(parent), m_api(api) {}

QCoro::Task<> MeController::refresh()
{
    QPointer<MeController> self(this);
    const quint64 serial = ++m_latest;
    m_error = nullptr;
    notify();
    std::optional<Me> me;
    std::exception_ptr error;
    try {
        me = co_await m_api.me();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || serial != m_latest)
        co_return;
    if (me)
        m_me = std::move(me);
    m_error = error;
    notify();
}

} // namespace lumaroq
