#include "vexarin_ai/features/chat/turn/task_poller.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

#include <QPointer>

#include <algorithm>

namespace lumaroq {

namespace {

bool stopsPolling(const VexarinApiException &failure)
{
    return failure.statusCode == 401 || failure.statusCode == 403 || failure.statusCode == 404;
}

} // namespace

TaskPoller::TaskPoller(Fetch fetch, QString taskId, TaskPollerOptions options, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
    , m_taskId(std::move(taskId))
    , m_options(options)
    , m_delay(options.interval)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

TaskPoller::~TaskPoller()
{
    // A request still out finds the poller gone and drops its answer; its waiters hear "stopped".
    stop();
}

bool TaskPoller::isTerminal(TaskStatus status)
{
    return status == TaskStatus::succeeded || status == TaskStatus::failed || status == TaskStatus::cancelled;
}

void TaskPoller::start()
{
    if (m_started)
        return;
    m_started = true;
    tick();
}

void TaskPoller::feed(const Task &task)
{
    if (m_stopped)
        return;
    apply(task);
}

void TaskPoller::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    stopWaiting();
    m_done.complete(m_task && isTerminal(m_task->status) ? m_task : std::nullopt);
}

void TaskPoller::dispose()
{
    stop();
    m_disposed = true;
}

void TaskPoller::notify()
{
    if (!m_disposed)
        emit changed();
}

void TaskPoller::apply(const Task &task)
{
    m_task = task;
    if (isTerminal(task.status)) {
        m_stopped = true;
        stopWaiting();
        m_done.complete(m_task);
    }
    notify();
}

QCoro::Task<> TaskPoller::tick()
{
    if (m_stopped || m_inFlight)
        co_return;
    QPointer<TaskPoller> self(this);
    m_inFlight = true;
    try {
        auto fetching = m_fetch(m_taskId);
        const Task task = co_await std::move(fetching);
        if (!self)
            co_return;
        m_inFlight = false;
        if (m_stopped)
            co_return;
        m_delay = m_options.interval;
        apply(task);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self)
            co_return;
        m_inFlight = false;
        if (m_stopped)
            co_return;
        try {
            std::rethrow_exception(error);
        } catch (const VexarinApiException &failure) {
            if (stopsPolling(failure))
                stop();
        } catch (...) {
        }
        if (!m_stopped)
            m_delay = std::min(m_delay * 2, std::max(m_options.maxInterval, m_options.interval));
        // The listeners hear of the failure; a stopped poller is already stopped when they do.
        notify();
        if (!self)
            co_return;
    }
    if (!m_stopped)
        waitForNext();
}

void TaskPoller::waitForNext()
{
    if (m_options.startWait)
        m_wait = m_options.startWait(m_delay, [this] { tick(); });
    else
        m_timer.start(m_delay);
}

void TaskPoller::stopWaiting()
{
    m_timer.stop();
    m_wait.reset();
}

} // namespace lumaroq
