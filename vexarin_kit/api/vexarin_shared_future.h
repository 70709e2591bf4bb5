#pragma once

#include <QTimer>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// A result that several callers await: the task runs once, every awaiter gets a copy of its value
// or its failure. Copies of a VexarinSharedFuture share one result; awaiting a finished one does
// not suspend. Used for the one refresh in flight, results loaded once, and bounded waits.
template<typename T>
class VexarinSharedFuture {
    struct State {
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value {};
        std::exception_ptr error;
        bool done = false;
        std::vector<std::pair<quint64, std::function<void()>>> waiters;
        quint64 nextWaiter = 1;

        quint64 add(std::function<void()> callback)
        {
            const quint64 id = nextWaiter++;
            waiters.emplace_back(id, std::move(callback));
            return id;
        }
        void finish()
        {
            done = true;
            auto waiting = std::move(waiters);
            waiters.clear();
            for (auto &[id, resume] : waiting)
                resume();
        }
    };

public:
    VexarinSharedFuture() = default;

    // Starts the task at once and keeps its result.
    static VexarinSharedFuture start(QCoro::Task<T> task)
    {
        VexarinSharedFuture future;
        future.m_state = std::make_shared<State>();
        drive(std::move(task), future.m_state);
        return future;
    }

    // A future that a caller completes itself, once (a promise and its future in one).
    static VexarinSharedFuture pending()
    {
        VexarinSharedFuture future;
        future.m_state = std::make_shared<State>();
        return future;
    }
    // Completes a pending future; later calls change nothing.
    template<typename... V>
    void complete(V &&...value) const
    {
        if (!m_state || m_state->done)
            return;
        if constexpr (std::is_void_v<T>)
            m_state->value = true;
        else
            m_state->value.emplace(std::forward<V>(value)...);
        m_state->finish();
    }
    void fail(std::exception_ptr error) const
    {
        if (!m_state || m_state->done)
            return;
        m_state->error = std::move(error);
        m_state->finish();
    }

    // Calls back once the result is there (at once when it already is). The id lets a caller that
    // stops caring drop the callback, so that long waits do not pile callbacks up.
    quint64 whenDone(std::function<void()> callback) const
    {
        if (!m_state)
            return 0;
        if (m_state->done) {
            callback();
            return 0;
        }
        return m_state->add(std::move(callback));
    }
    void dropCallback(quint64 id) const
    {
        if (!m_state || id == 0)
            return;
        auto &w = m_state->waiters;
        w.erase(std::remove_if(w.begin(), w.end(), [id](const auto &entry) { return entry.first == id; }), w.end());
    }

    bool isValid() const { return m_state != nullptr; }
    bool isDone() const { return m_state && m_state->done; }
    // Two futures are the same when they share one result.
    bool operator==(const VexarinSharedFuture &other) const { return m_state == other.m_state; }

    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->done; }
            void await_suspend(std::coroutine_handle<> h) { state->add([h] { h.resume(); }); }
            T await_resume() const
            {
                if (state->error)
                    std::rethrow_exception(state->error);
                if constexpr (!std::is_void_v<T>)
                    return *state->value;
            }
        };
        return Awaiter {m_state};
    }

    // Waits at most `limit`: true when the result is there (read it by awaiting again), false when
    // the time ran out first. Running out ends the wait only; the task goes on.
    QCoro::Task<bool> waitFor(std::chrono::milliseconds limit) const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            std::chrono::milliseconds limit;
            std::shared_ptr<bool> resumed = std::make_shared<bool>(false);
            bool await_ready() const noexcept { return state->done; }
            void await_suspend(std::coroutine_handle<> h)
            {
                auto once = resumed;
                state->add([h, once] {
                    if (*once)
                        return;
                    *once = true;
                    h.resume();
                });
                QTimer::singleShot(limit, [h, once] {
                    if (*once)
                        return;
                    *once = true;
                    h.resume();
                });
            }
            bool await_resume() const noexcept { return state->done; }
        };
        // Bound to a name: g++ 12 destroys an aggregate temporary in a co_await expression twice.
        Awaiter awaiter {m_state, limit};
        co_return co_await awaiter;
    }

private:
    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->value = true;
            } else {
                state->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finish();
    }

    std::shared_ptr<State> m_state;
};
