#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace lumaroq {

// The two seconds of "Copied" that a copy button shows after each copy: copying again within them starts the two
// seconds anew. It ends with its owner, so a button that goes takes its timer with it.
class CopiedState : public QObject {
    Q_OBJECT
public:
    static constexpr int kMilliseconds = 2000;

    // What the two seconds run on. start() begins them anew, dropping a wait still running; `expired` is called
    // once they have passed, and never after the timer is gone.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void start(std::chrono::milliseconds wait, std::function<void()> expired) = 0;
    };
    // Makes each new state's timer: by default a precise QTimer. Tests put in timers of a clock they move by hand.
    static std::function<std::unique_ptr<Timer>()> makeTimer;

    explicit CopiedState(QObject *parent = nullptr);
    ~CopiedState() override;

    bool on() const { return m_on; }
    // Turns the state on, or keeps it on for two more seconds.
    void start();

signals:
    // The state turned on or off.
    void changed();

private:
    std::unique_ptr<Timer> m_timer;
    bool m_on = false;
};

} // namespace lumaroq
