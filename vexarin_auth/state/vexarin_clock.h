#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>

// What the account steps' countdowns and expiries run on: monotonic time, so that a change of the
// computer's clock can neither end a step early nor hold a countdown, and repeating ticks. Tests
// put a VexarinManualClock in its place and move time by hand.
class VexarinClock {
public:
    using Duration = std::chrono::milliseconds;

    // Stops its ticks when destroyed; a tick may destroy its own handle.
    class Ticker {
    public:
        virtual ~Ticker() = default;
    };

    virtual ~VexarinClock() = default;

    // Time since some fixed point; never goes back.
    virtual Duration now() const = 0;
    // Calls tick every interval, first one interval from now, until the handle is destroyed.
    virtual std::unique_ptr<Ticker> every(Duration interval, std::function<void()> tick) = 0;

    // The steady clock, ticking through Qt timers of the calling thread's event loop.
    static std::shared_ptr<VexarinClock> system();
    // clock itself, or the system clock when it is null.
    static std::shared_ptr<VexarinClock> orSystem(std::shared_ptr<VexarinClock> clock);
};

// A clock that moves only when advanced; the ticks that fall due on the way run in time order,
// each with the clock standing at its moment.
class VexarinManualClock : public VexarinClock {
public:
    Duration now() const override { return m_now; }
    std::unique_ptr<Ticker> every(Duration interval, std::function<void()> tick) override;

    void advance(Duration by);
    // Tickers not yet destroyed.
    int tickerCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        Duration next;
        Duration interval;
        std::function<void()> tick;
    };
    class Handle;

    Duration m_now {0};
    int m_nextId = 0;
    std::map<int, std::shared_ptr<Entry>> m_entries;
};
