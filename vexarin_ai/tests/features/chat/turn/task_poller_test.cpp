#include "vexarin_ai/features/chat/turn/task_poller.h"

#include "vexarin_ai/tests/support/chat_fakes.h"
#include "vexarin_ai/tests/support/manual_timers.h"

#include "testing/async_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::taskWith;

class TaskPollerTest : public ::testing::Test {
protected:
    TaskPoller &make(TaskPollerOptions options = {5ms, 40ms})
    {
        poller = std::make_unique<TaskPoller>(
            [this](QString id) {
                auto call = std::make_shared<test::Pending<Task>>();
                call->argument = id;
                requests.push_back(call);
                return test::awaitPending(call->result);
            },
            QStringLiteral("task-1"), options);
        QObject::connect(poller.get(), &TaskPoller::changed, [this] { ++notifications; });
        return *poller;
    }

    // Waits for the next request after `count` of them.
    bool nextRequest(size_t count, std::chrono::milliseconds limit = 20s)
    {
        return test::spinUntil([&] { return requests.size() > count; }, limit);
    }

    std::vector<std::shared_ptr<test::Pending<Task>>> requests;
    int notifications = 0;
    std::unique_ptr<TaskPoller> poller;
};

TEST_F(TaskPollerTest, ATaskThatHasEndedAtOnceTakesOneRequest)
{
    TaskPoller &p = make();
    EXPECT_TRUE(requests.empty()) << "nothing before start";
    p.start();
    p.start();
    ASSERT_EQ(requests.size(), 1u) << "the first request goes out at once, once";
    EXPECT_EQ(requests[0]->argument, "task-1");
    requests[0]->result.complete(taskWith(TaskStatus::succeeded, "succeeded"));
    EXPECT_TRUE(p.stopped());
    EXPECT_EQ(notifications, 1);
    ASSERT_TRUE(p.done().isDone());
    const auto done = test::await(test::awaitPending(p.done()));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, TaskStatus::succeeded);
    test::spin(30ms);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(TaskPollerTest, RequestsGoOutOneAtATimeAfterEachAnswer)
{
    test::ManualTimers timers;
    TaskPoller &p = make({.interval = 20ms, .maxInterval = 40ms, .startWait = timers.start()});
    p.start();
    ASSERT_EQ(requests.size(), 1u);
    timers.advance(1s);
    EXPECT_EQ(requests.size(), 1u) << "no second request while one is out, however long it takes";
    requests[0]->result.complete(taskWith(TaskStatus::running, "running"));
    EXPECT_EQ(p.task()->status, TaskStatus::running);
    timers.advance(19ms);
    EXPECT_EQ(requests.size(), 1u) << "the pause is measured from the answer";
    timers.advance(1ms);
    EXPECT_EQ(requests.size(), 2u) << "the next request goes out when the pause has passed";
}

TEST_F(TaskPollerTest, FailedRequestsNotifyAndAreTriedAgain)
{
    struct Case { const char *why; std::exception_ptr failure; bool stops; };
    const Case cases[] = {
        {"a server error", test::httpFailure(500), false},
        {"offline", test::offlineFailure(), false},
        {"a conflict", test::httpFailure(409), false},
        {"401", test::httpFailure(401), true},
        {"403", test::httpFailure(403), true},
        {"404", test::httpFailure(404), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        requests.clear();
        notifications = 0;
        TaskPoller &p = make();
        p.start();
        requests[0]->result.fail(c.failure);
        EXPECT_EQ(notifications, 1);
        EXPECT_EQ(p.stopped(), c.stops);
        if (c.stops) {
            ASSERT_TRUE(p.done().isDone());
            EXPECT_FALSE(test::await(test::awaitPending(p.done())));
            EXPECT_FALSE(nextRequest(1, 200ms)) << "a stopped poller asks no more";
        } else {
            EXPECT_TRUE(nextRequest(1)) << "tried again";
        }
        poller.reset();
    }
}

// A service that is down is asked less and less often, and at the normal pace once it answers.
TEST_F(TaskPollerTest, FailuresBackOffUpToTheLimit)
{
    TaskPoller &p = make({10ms, 40ms});
    p.start();
    std::vector<qint64> waits;
    for (int i = 0; i < 4; ++i) {
        requests.back()->result.fail(test::httpFailure(503));
        waits.push_back(p.nextDelay().count());
        ASSERT_TRUE(nextRequest(size_t(i) + 1));
    }
    EXPECT_EQ(waits, std::vector<qint64>({20, 40, 40, 40}));
    requests.back()->result.complete(taskWith(TaskStatus::running, "running"));
    EXPECT_EQ(p.nextDelay(), 10ms);
}

TEST_F(TaskPollerTest, StopDropsTheAnswerOfARequestInFlight)
{
    for (const bool hadTerminal : {false, true}) {
        SCOPED_TRACE(hadTerminal ? "after a fed terminal task" : "with a running task");
        requests.clear();
        notifications = 0;
        TaskPoller &p = make();
        p.start();
        p.feed(taskWith(TaskStatus::running, "running"));
        if (hadTerminal)
            p.feed(taskWith(TaskStatus::cancelled, "cancelled"));
        p.stop();
        const int before = notifications;
        requests[0]->result.complete(taskWith(TaskStatus::succeeded, "succeeded"));
        EXPECT_EQ(notifications, before) << "stopping does not notify, and the answer is dropped";
        EXPECT_EQ(p.task()->status, hadTerminal ? TaskStatus::cancelled : TaskStatus::running);
        const auto done = test::await(test::awaitPending(p.done()));
        EXPECT_EQ(done.has_value(), hadTerminal);
        p.feed(taskWith(TaskStatus::failed, "failed"));
        EXPECT_EQ(p.task()->status, hadTerminal ? TaskStatus::cancelled : TaskStatus::running) << "feed is ignored";
        EXPECT_FALSE(nextRequest(1, 30ms));
        poller.reset();
    }
}

TEST_F(TaskPollerTest, ATerminalTaskFedBeforeStartLeavesNothingToPoll)
{
    TaskPoller &p = make();
    p.feed(taskWith(TaskStatus::succeeded, "succeeded"));
    EXPECT_TRUE(p.stopped());
    EXPECT_EQ(notifications, 1);
    p.start();
    EXPECT_TRUE(p.started());
    EXPECT_TRUE(requests.empty());
}

TEST_F(TaskPollerTest, DisposeSilencesTheListeners)
{
    TaskPoller &p = make();
    p.start();
    p.dispose();
    requests[0]->result.complete(taskWith(TaskStatus::running, "running"));
    p.feed(taskWith(TaskStatus::running, "running"));
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(p.stopped());
}

} // namespace
} // namespace lumaroq
