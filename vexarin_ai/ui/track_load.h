#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <utility>

namespace lumaroq {

// One load of a change-notifying controller, as every list and page controller runs it: loading on
// and the last failure cleared, notify, then request() is called and awaited; its answer goes to
// apply, a failure is kept in error; loading goes off and the controller notifies again. Never
// fails. When the owner is deleted while the request runs, nothing after the answer touches it; a
// disposed owner still takes the answer, its notify staying silent.
//
// loading and error are the owner's fields; notify and apply are called on the UI thread only while
// the owner exists.
template<class Request, class Apply, class Notify>
QCoro::Task<> trackLoad(QObject *owner, bool &loading, std::exception_ptr &error, Notify notify, Request request,
                        Apply apply)
{
    QPointer<QObject> self(owner);
    loading = true;
    error = nullptr;
    notify();
    try {
        auto asking = request();
        auto answer = co_await std::move(asking);
        if (!self)
            co_return;
        apply(std::move(answer));
    } catch (const std::exception &) {
        if (!self)
            co_return;
        error = std::current_exception();
    }
    loading = false;
    notify();
}

} // namespace lumaroq
