#include "vexarin_ai/app/app_lifecycle.h"

#include <QPointer>

#include <vector>

namespace lumaroq {

AppLifecycle::AppLifecycle(QObject *parent)
    : QObject(parent)
{
}

quint64 AppLifecycle::addExitRequestHandler(ExitRequestHandler handler)
{
    const quint64 id = m_nextId++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void AppLifecycle::removeExitRequestHandler(quint64 id)
{
    m_handlers.erase(id);
}

QCoro::Task<bool> AppLifecycle::requestExit()
{
    // A copy: a handler may remove itself (or others) while the request runs.
    std::vector<ExitRequestHandler> handlers;
    for (const auto &[id, handler] : m_handlers)
        handlers.push_back(handler);
    bool agreed = true;
    for (const ExitRequestHandler &handler : handlers) {
        try {
            auto asking = handler();
            agreed = co_await std::move(asking) && agreed;
        } catch (...) {
        }
    }
    co_return agreed;
}

} // namespace lumaroq
