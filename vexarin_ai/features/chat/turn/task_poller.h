#pragma once

#include "vexarin_ai/api/records/task.h"

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumaroq {

// How a poller paces its requests; tests shorten both.
struct TaskPollerOptions {
    using StartWait = std::function<std::shared_ptr<void>(std::chrono::milliseconds wait, std::function<void()> due)>;

    // Between the end of one answer and the next request.
    std::chrono::milliseconds interval {1000};
    // After failed requests the wait doubles from `interval` up to this, so that a service that is
    // down is not asked every second for as long as the chat stays open.
    std::chrono::milliseconds maxInterval {30000};
    // Starts the wait before the next request: `due` runs once it has passed, unless the handle it
    // gives was dropped first. Empty: a timer of the poller's own; tests give waits on a clock they move.
    StartWait startWait;
};

// Follows one service task by asking for it again and again, one request at a time, until it
// succeeds, fails or is cancelled. Used by the chat and by the recipe run sheet.
//
// - Nothing is sent before start(); start() sends the first request at once.
// - Polling is paced by the answers: the next request goes out `interval` after the previous one
//   ended, so a slow service slows the polling instead of piling requests up.
// - A failed request notifies (the task unchanged) and is tried again later; a 401, 403 or 404
//   stops the poller, which is then already stopped when the listeners hear of it.
// - After stop() nothing changes task() any more: an answer still on its way is dropped. stop()
//   itself does not notify.
// - done() completes once: with the final task when the task ended, with none when polling was
//   stopped before that.
class TaskPoller : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Task>(QString taskId)>;

    TaskPoller(Fetch fetch, QString taskId, TaskPollerOptions options = {}, QObject *parent = nullptr);
    ~TaskPoller() override;

    void start();
    // A task obtained elsewhere (an approval decision, a recipe's start), applied as if a request
    // had returned it; ignored once stopped. It sends no request.
    void feed(const Task &task);
    void stop();
    // stop(), and no listener hears anything more.
    void dispose();

    const QString &taskId() const { return m_taskId; }
    const std::optional<Task> &task() const { return m_task; }
    const VexarinSharedFuture<std::optional<Task>> &done() const { return m_done; }
    bool started() const { return m_started; }
    bool stopped() const { return m_stopped; }
    bool inFlight() const { return m_inFlight; }
    // The wait before the next request, as it stands now.
    std::chrono::milliseconds nextDelay() const { return m_delay; }

    static bool isTerminal(TaskStatus status);

signals:
    void changed();

private:
    QCoro::Task<> tick();
    void apply(const Task &task);
    void notify();
    void waitForNext();
    void stopWaiting();

    Fetch m_fetch;
    QString m_taskId;
    TaskPollerOptions m_options;
    std::optional<Task> m_task;
    QTimer m_timer;
    std::shared_ptr<void> m_wait; // the options' wait, when they start it
    std::chrono::milliseconds m_delay;
    VexarinSharedFuture<std::optional<Task>> m_done = VexarinSharedFuture<std::optional<Task>>::pending();
    bool m_started = false;
    bool m_stopped = false;
    bool m_inFlight = false;
    bool m_disposed = false;
};

} // namespace lumaroq
