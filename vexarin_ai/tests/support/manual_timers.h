#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lumaroq::test {

// Waits on a clock that only the test moves, for the options that take a function starting a wait (it calls
// back once the wait has passed, unless the handle it gave was dropped first): a time limit then runs out
// exactly when the test says, however slowly the machine runs.
class ManualTimers {
public:
    using Start = std::function<std::shared_ptr<void>(std::chrono::milliseconds wait, std::function<void()> due)>;

    // For the options; the timers must outlive what they give it to.
    Start start()
    {
        return [this](std::chrono::milliseconds wait, std::function<void()> due) -> std::shared_ptr<void> {
            auto timer = std::make_shared<Timer>(Timer {m_now + wait, wait, std::move(due)});
            m_timers.push_back(timer);
            return timer;
        };
    }

    // Moves the clock on; the waits that fall due on the way are called back in time order, each with the
    // clock standing at its moment. A wait started by a call back counts too.
    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds target = m_now + by;
        for (;;) {
            std::erase_if(m_timers, [](const std::weak_ptr<Timer> &weak) { return weak.expired(); });
            std::shared_ptr<Timer> next;
            for (const std::weak_ptr<Timer> &weak : m_timers) {
                const std::shared_ptr<Timer> timer = weak.lock();
                if (timer && timer->due && timer->at <= target && (!next || timer->at < next->at))
                    next = timer;
            }
            if (!next)
                break;
            m_now = next->at;
            // Held by `next`: the call back may drop its own handle.
            std::exchange(next->due, {})();
        }
        m_now = target;
    }

    // The lengths of the waits that have neither passed nor been dropped, in the order they were started.
    std::vector<std::chrono::milliseconds> running() const
    {
        std::vector<std::chrono::milliseconds> out;
        for (const std::weak_ptr<Timer> &weak : m_timers) {
            if (const std::shared_ptr<Timer> timer = weak.lock(); timer && timer->due)
                out.push_back(timer->wait);
        }
        return out;
    }

private:
    struct Timer {
        std::chrono::milliseconds at;
        std::chrono::milliseconds wait;
        std::function<void()> due;
    };

    std::chrono::milliseconds m_now {0};
    std::vector<std::weak_ptr<Timer>> m_timers;
};

} // namespace lumaroq::test
