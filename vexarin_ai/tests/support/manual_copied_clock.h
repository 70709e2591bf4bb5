#pragma once

#include "vexarin_ai/features/chat/answer/copied_state.h"

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lumaroq::test {

// The copied states' timers, while it lives, on a clock that only the test moves: the two seconds of "Copied"
// then pass exactly when the test says, however slowly the machine runs.
class ManualCopiedClock {
public:
    ManualCopiedClock()
    {
        CopiedState::makeTimer = [this] { return std::unique_ptr<CopiedState::Timer>(std::make_unique<Timer>(*this)); };
    }
    ~ManualCopiedClock() { CopiedState::makeTimer = m_saved; }
    ManualCopiedClock(const ManualCopiedClock &) = delete;
    ManualCopiedClock &operator=(const ManualCopiedClock &) = delete;

    // Moves the clock on, calling back the timers whose wait has passed.
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        for (Timer *timer : std::vector<Timer *>(m_timers)) {
            if (timer->expired && timer->due <= m_now)
                std::exchange(timer->expired, {})();
        }
    }

private:
    struct Timer : CopiedState::Timer {
        explicit Timer(ManualCopiedClock &clock) : clock(clock) { clock.m_timers.push_back(this); }
        ~Timer() override { std::erase(clock.m_timers, this); }
        void start(std::chrono::milliseconds wait, std::function<void()> done) override
        {
            due = clock.m_now + wait;
            expired = std::move(done);
        }
        ManualCopiedClock &clock;
        std::chrono::milliseconds due {0};
        std::function<void()> expired;
    };

    decltype(CopiedState::makeTimer) m_saved = CopiedState::makeTimer;
    std::chrono::milliseconds m_now {0};
    std::vector<Timer *> m_timers;
};

} // namespace lumaroq::test
