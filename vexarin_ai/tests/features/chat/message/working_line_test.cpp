#include "vexarin_ai/features/chat/message/task_steps_view.h"
#include "vexarin_ai/features/chat/message/working_line.h"
#include "vexarin_ai/features/connections/connection_directory.h"

#include "vexarin_ai/tests/support/app_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq::test {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

Task taskOf(const char *json)
{
    return Task::fromJson(Json::parse(json));
}

// A tool step of the "mail" connection that took 2345 ms, and a model step.
const char *const kTwoSteps = R"({"id":"t1","status":"running","steps":[
    {"n":1,"type":"tool","tool":"send","server":"mail","status":"ok","ms":2345},
    {"n":2,"type":"model","status":"pending","ms":0}]})";

QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

} // namespace

TEST(FormatElapsedTest, SecondsThenMinutesWithoutHours)
{
    struct Case { const char *why; milliseconds duration; const char *expected; };
    const Case cases[] = {
        {"nothing", milliseconds(0), "0 s"},
        {"fractions are dropped", milliseconds(7900), "7 s"},
        {"the last second below a minute", milliseconds(59999), "59 s"},
        {"a minute", seconds(60), "1 m 00 s"},
        {"seconds of the minute have two digits", seconds(65), "1 m 05 s"},
        {"a finished turn of 125 seconds", seconds(125), "2 m 05 s"},
        {"no hour unit", seconds(3725), "62 m 05 s"},
        {"below zero counts as nothing", milliseconds(-4000), "0 s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(formatElapsed(c.duration), QString::fromLatin1(c.expected));
    }
}

struct WorkingLineTest : AppFixture {
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
    TaskViewContext context;

    void SetUp() override
    {
        AppFixture::SetUp();
        context.clock = [this] { return now; };
        context.strings = AppStrings(QStringLiteral("en"));
    }

    static QAbstractButton *toggleOf(const WorkingLine &line)
    {
        return line.findChild<QAbstractButton *>(QStringLiteral("working-toggle"));
    }
    static QWidget *stepsOf(const WorkingLine &line) { return line.findChild<QWidget *>(QStringLiteral("working-steps")); }
};

TEST_F(WorkingLineTest, LiveLineCountsUpFromItsStartOnTheSharedTicker)
{
    WorkingLine line(now.addMSecs(-59900), std::nullopt, std::nullopt, context);
    EXPECT_TRUE(line.isLive());
    EXPECT_EQ(line.text(), QStringLiteral("Working… 59 s"));
    EXPECT_FALSE(WorkingLine::tickerRunning()) << "a line that is not shown does not wake the program";

    line.show();
    EXPECT_EQ(WorkingLine::tickingLines(), 1);
    EXPECT_TRUE(WorkingLine::tickerRunning());
    now = now.addMSecs(100);
    auto *label = toggleOf(line)->findChild<QLabel *>();
    ASSERT_TRUE(label);
    EXPECT_TRUE(spinUntil([&] { return label->text() == QStringLiteral("Working… 1 m 00 s"); }, seconds(20)))
        << "the ticker redraws the shown line; it reads " << label->text().toStdString();

    // A second live line shares the one ticker; finishing and hiding lines lets it stop.
    auto other = std::make_unique<WorkingLine>(now.addSecs(5), std::nullopt, std::nullopt, context);
    EXPECT_EQ(other->text(), QStringLiteral("Working… 0 s")) << "a start later than now shows no time";
    other->show();
    EXPECT_EQ(WorkingLine::tickingLines(), 2);
    other->setFinished(seconds(125), std::nullopt);
    EXPECT_EQ(other->text(), QStringLiteral("Worked for 2 m 05 s"));
    EXPECT_EQ(WorkingLine::tickingLines(), 1);
    other->setLive(now, std::nullopt);
    EXPECT_EQ(WorkingLine::tickingLines(), 2);
    other.reset();
    EXPECT_EQ(WorkingLine::tickingLines(), 1) << "a line that goes away leaves the ticker";
    line.hide();
    EXPECT_EQ(WorkingLine::tickingLines(), 0);
    EXPECT_FALSE(WorkingLine::tickerRunning());
}

TEST_F(WorkingLineTest, RowsOfTheTask)
{
    struct Case { const char *why; const char *task; QStringList rows; };
    const Case cases[] = {
        {"a running task without steps gives none", R"({"status":"running"})", {}},
        {"a wait for approval has its row without steps", R"({"status":"awaiting_approval"})",
         {"Waiting for your approval"}},
        {"a wait for this computer", R"({"status":"awaiting_device"})", {"Waiting for your computer"}},
        {"a tool step: connection · tool, status, seconds; a model step in milliseconds", kTwoSteps,
         {QStringLiteral("mail · send  ·  Done  ·  2.3 s"), QStringLiteral("Model  ·  Running")}},
        {"durations around a second", R"({"status":"succeeded","steps":[
            {"n":1,"status":"ok","ms":999},{"n":2,"status":"error","ms":1000},{"n":3,"status":"invalid","ms":1500}]})",
         {QStringLiteral("Model  ·  Done  ·  999 ms"), QStringLiteral("Model  ·  Failed  ·  1.0 s"),
          QStringLiteral("Model  ·  Invalid call  ·  1.5 s")}},
        {"a tool step with neither server nor tool keeps only its status", R"({"status":"running","steps":[
            {"n":1,"type":"tool","status":"mystery"},{"n":2,"type":"tool","tool":"","server":"mail","status":"ok"}]})",
         {QStringLiteral("Result unknown"), QStringLiteral("mail  ·  Done")}},
        {"the stop reason comes last", R"({"status":"awaiting_approval","stop_reason":"budget",
            "steps":[{"n":1,"status":"ok"}]})",
         {QStringLiteral("Model  ·  Done"), "Waiting for your approval", "Stopped at the cost limit."}},
        {"the step limit", R"({"status":"failed","stop_reason":"max_steps"})", {"Stopped at the step limit."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        WorkingLine line(std::nullopt, seconds(3), taskOf(c.task), context);
        EXPECT_EQ(line.rowTexts(), c.rows);
        EXPECT_EQ(line.hasRows(), !c.rows.isEmpty());
    }
}

TEST_F(WorkingLineTest, ClickOpensAndClosesTheRows)
{
    WorkingLine line(now, std::nullopt, taskOf(kTwoSteps), context);
    line.resize(480, 200);
    line.show();
    QAbstractButton *toggle = toggleOf(line);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show steps"));
    EXPECT_FALSE(stepsOf(line)->isVisible());

    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->findChild<QLabel *>()->geometry().center());
    EXPECT_TRUE(line.expanded());
    EXPECT_TRUE(stepsOf(line)->isVisible());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide steps"));
    EXPECT_TRUE(labelTexts(stepsOf(line)).contains(QStringLiteral("mail · send  ·  Done  ·  2.3 s")));

    // New inputs keep the rows open.
    line.setFinished(seconds(9), taskOf(R"({"status":"succeeded","steps":[{"n":1,"status":"ok"}]})"));
    EXPECT_TRUE(stepsOf(line)->isVisible());
    EXPECT_EQ(labelTexts(stepsOf(line)), QStringList {QStringLiteral("Model  ·  Done")});

    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->findChild<QLabel *>()->geometry().center());
    EXPECT_FALSE(line.expanded());
    EXPECT_FALSE(stepsOf(line)->isVisible());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show steps"));
}

TEST_F(WorkingLineTest, WithoutRowsTheLineReactsToNothing)
{
    for (const std::optional<Task> &task : {std::optional<Task>(), std::optional<Task>(taskOf(R"({"status":"running"})"))}) {
        WorkingLine line(now, std::nullopt, task, context);
        line.show();
        QAbstractButton *toggle = toggleOf(line);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->findChild<QLabel *>()->geometry().center());
        EXPECT_FALSE(line.expanded());
        EXPECT_FALSE(stepsOf(line)->isVisible());
        EXPECT_TRUE(toggle->toolTip().isEmpty());
        EXPECT_EQ(toggle->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(WorkingLineTest, ConnectionNamesComeFromTheDirectory)
{
    signIn("u1");
    ConnectionDirectory directory(services->api());
    context.directory = &directory;
    WorkingLine line(now, std::nullopt, taskOf(kTwoSteps), context);
    TaskStepsView block(taskOf(kTwoSteps), context);
    EXPECT_EQ(line.rowTexts().value(0), QStringLiteral("mail · send  ·  Done  ·  2.3 s")) << "ids until the list comes";
    ASSERT_TRUE(spinUntil([&] { return line.rowTexts().value(0) == QStringLiteral("Mail · send  ·  Done  ·  2.3 s"); }));
    EXPECT_EQ(block.stepTexts().value(0), QStringLiteral("1.  Mail · send  Done  2345 ms"));
}

TEST(TaskStepsViewTest, StatusStopReasonAndNumberedSteps)
{
    const TaskViewContext context {.strings = AppStrings(QStringLiteral("en"))};
    TaskStepsView block(taskOf(kTwoSteps), context);
    EXPECT_EQ(block.statusText(), QStringLiteral("Running"));
    EXPECT_TRUE(block.showsProgress());
    EXPECT_EQ(block.stepTexts(),
              (QStringList {QStringLiteral("1.  mail · send  Done  2345 ms"), QStringLiteral("2.  Model  Running")}));
    EXPECT_TRUE(block.findChild<QWidget *>(QStringLiteral("task-step-2")));
    EXPECT_FALSE(block.findChild<QLabel *>(QStringLiteral("task-stop-reason")));

    struct Case { const char *why; const char *task; const char *status; bool ring; };
    const Case cases[] = {
        {"queued", R"({"status":"reserved"})", "Queued", true},
        {"a wait has no step row, the status says it", R"({"status":"awaiting_approval"})", "Waiting for your approval", true},
        {"on this computer", R"({"status":"awaiting_device"})", "Running on your computer…", true},
        {"an unknown status shows as received", R"({"status":"paused"})", "paused", true},
        {"done", R"({"status":"succeeded"})", "Done", false},
        {"failed", R"({"status":"failed"})", "Failed", false},
        {"cancelled", R"({"status":"cancelled"})", "Cancelled", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        block.setTask(taskOf(c.task));
        EXPECT_EQ(block.findChild<QLabel *>(QStringLiteral("task-status"))->text(), QString::fromUtf8(c.status));
        EXPECT_EQ(block.showsProgress(), c.ring);
        EXPECT_TRUE(block.stepTexts().isEmpty());
    }

    block.setTask(taskOf(R"({"status":"failed","stop_reason":"budget","steps":[{"n":4,"status":"ok","ms":12}]})"));
    const auto *reason = block.findChild<QLabel *>(QStringLiteral("task-stop-reason"));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), QStringLiteral("Stopped at the cost limit."));
    EXPECT_EQ(block.stepTexts(), QStringList {QStringLiteral("4.  Model  Done  12 ms")});
}

} // namespace lumaroq::test
