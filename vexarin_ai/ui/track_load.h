#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace lumaroq {

// Whether a load clears the last failure as it starts, as a first page or a reload does, or keeps
// it until a failure replaces it, as a further page does: a library that failed to page stays
// failed until it reloads.
enum class LoadFailure { cleared, kept };

// One load of a change-notifying controller, as every list and page controller runs it: loading on
// and the last failure cleared (unless kept), notify, then request() is called and awaited; its
// answer goes to apply, a failure is kept in error; loading goes off and the controller notifies
// again. Never fails. When the owner is deleted while the request runs, nothing after the answer
// touches it; a disposed owner still takes the answer, its notify staying silent.
//
// loading and error are the owner's fields; notify and apply are called on the UI thread only while
// the owner exists.
template<class Request, class Apply, class Notify>
QCoro::Task<> trackLoad(QObject *owner, bool &loading, std::exception_ptr &error, Notify notify, Request request,
                        Apply apply, LoadFailure failure = LoadFailure::cleared)
{
    QPointer<QObject> self(owner);
    loading = true;
    if (failure == LoadFailure::cleared)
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

// The rows of a page that joins a list: those whose ids the list does not hold, each id once, in the
// page's order. A row the service lists twice (its list moved between two pages) keeps its first
// place.
template<class Row>
QList<Row> unlistedRows(const QList<Row> &listed, const QList<Row> &page)
{
    QSet<QString> seen;
    seen.reserve(listed.size() + page.size());
    for (const Row &row : listed)
        seen.insert(row.id);
    QList<Row> out;
    for (const Row &row : page) {
        if (seen.contains(row.id))
            continue;
        seen.insert(row.id);
        out.append(row);
    }
    return out;
}

// One page of a paged list loaded as trackLoad loads: request() gives a page (items and
// nextCursor); when it arrives, its rows that listed() does not hold yet (unlistedRows) and its
// cursor go to apply. listed() is asked then, not before, so rows changed while the page was out
// count.
template<class Request, class Listed, class Apply, class Notify>
QCoro::Task<> trackPage(QObject *owner, bool &loading, std::exception_ptr &error, Notify notify, LoadFailure failure,
                        Request request, Listed listed, Apply apply)
{
    return trackLoad(
        owner, loading, error, std::move(notify), std::move(request),
        [listed = std::move(listed), apply = std::move(apply)](auto page) {
            apply(unlistedRows(listed(), page.items), page.nextCursor);
        },
        failure);
}

} // namespace lumaroq
