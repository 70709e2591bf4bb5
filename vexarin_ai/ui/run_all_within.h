#pragma once

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <utility>
#include <vector>

namespace lumaroq {

// Runs the task to its end and drops its failure: work that nobody waits for.
inline QCoro::Task<> quietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Waits for tasks that are already running (a task starts when it is made) until all have ended or
// `limit` has passed, whichever comes first; their failures are dropped, and tasks that run over go
// on by themselves. What a sign-out or the program's end waits for before the credential goes.
inline QCoro::Task<> runAllWithin(std::vector<QCoro::Task<>> tasks, std::chrono::milliseconds limit)
{
    if (tasks.empty())
        co_return;
    auto all = [](std::vector<QCoro::Task<>> running) -> QCoro::Task<> {
        for (auto &task : running)
            co_await quietly(std::move(task));
    };
    const auto done = VexarinSharedFuture<void>::start(all(std::move(tasks)));
    co_await done.waitFor(limit);
}

} // namespace lumaroq
