#include "vexarin_auth/state/vexarin_clock.h"

#include <QTimer>

#include <algorithm>

namespace {

class SystemTicker : public VexarinClock::Ticker {
public:
    SystemTicker(VexarinClock::Duration interval, std::function<void()> tick) : m_timer(new QTimer)
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, std::move(tick));
        m_timer->start(std::max(interval, VexarinClock::Duration(1)));
    }
    // Deleted later: the tick that ends the countdown runs inside the timer's own signal.
    ~SystemTicker() override
    {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

private:
    QTimer *m_timer;
};

class SystemClock : public VexarinClock {
public:
    Duration now() const override
    {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }
    std::unique_ptr<Ticker> every(Duration interval, std::function<void()> tick) override
    {
        return std::make_unique<SystemTicker>(interval, std::move(tick));
    }
};

} // namespace

std::shared_ptr<VexarinClock> VexarinClock::system()
{
    static const std::shared_ptr<VexarinClock> clock = std::make_shared<SystemClock>();
    return clock;
}

std::shared_ptr<VexarinClock> VexarinClock::orSystem(std::shared_ptr<VexarinClock> clock)
{
    return clock ? std::move(clock) : system();
}

class VexarinManualClock::Handle : public VexarinClock::Ticker {
public:
    Handle(VexarinManualClock *clock, int id) : m_clock(clock), m_id(id) {}
    ~Handle() override { m_clock->m_entries.erase(m_id); }

private:
    VexarinManualClock *m_clock;
    int m_id;
};

std::unique_ptr<VexarinClock::Ticker> VexarinManualClock::every(Duration interval, std::function<void()> tick)
{
    const int id = m_nextId++;
    const Duration step = std::max(interval, Duration(1));
    m_entries[id] = std::make_shared<Entry>(Entry {m_now + step, step, std::move(tick)});
    return std::make_unique<Handle>(this, id);
}

void VexarinManualClock::advance(Duration by)
{
    const Duration target = m_now + std::max(by, Duration(0));
    for (;;) {
        std::shared_ptr<Entry> due;
        for (const auto &[id, entry] : m_entries) {
            if (entry->next <= target && (!due || entry->next < due->next))
                due = entry;
        }
        if (!due)
            break;
        m_now = due->next;
        due->next += due->interval;
        // Held by `due`: the tick may destroy its handle, and with it the entry.
        due->tick();
    }
    m_now = target;
}
