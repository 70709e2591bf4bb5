#pragma once

#include "vexarin_ai/api/records/me.h"
#include "vexarin_ai/ui/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumaroq {

class AssistantApi;

// The signed-in account's summary (name, balance, plan) with the failure of its last refresh. One
// per signed-in account; there is no loading flag: a refresh in progress shows as no error and the
// old summary.
class MeController : public ChangeNotifier {
    Q_OBJECT
public:
    explicit MeController(AssistantApi &api, QObject *parent = nullptr);

    const std::optional<Me> &me() const { return m_me; }
    const std::exception_ptr &error() const { return m_error; }

    // Never fails. Only the refresh started last stores its answer, so a late answer to an older
    // one cannot put a stale balance back on screen.
    QCoro::Task<> refresh();
    // After dispose() a refresh that ends still stores its answer; it only notifies no one.

private:
    AssistantApi &m_api;
    std::optional<Me> m_me;
    std::exception_ptr m_error;
    quint64 m_latest = 0;
};

} // namespace lumaroq
