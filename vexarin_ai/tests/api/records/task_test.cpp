#include "vexarin_ai/api/records/task.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(TaskTest, ReadsATask)
{
    const auto t = Task::fromJson(Json::parse(R"({"data": {
        "id": 501, "status": "awaiting_approval",
        "steps": [{"n": 1, "type": "tool", "tool": "read_file", "server": "local-files", "status": "ok", "ms": "120"},
                  {"n": 2.5}, 7],
        "stop_reason": "budget",
        "approval": {"id": "a1", "server": "local-files", "tool": "write_file", "risk": "write"},
        "message": {"id": "m1", "content": "Done"},
        "files": [{"id": "f1"}, null], "sources": [{"n": 1, "url": "https://a.example"}, {"n": -1}]}})"));
    EXPECT_EQ(t.id, "501");
    EXPECT_EQ(t.status, TaskStatus::awaitingApproval);
    EXPECT_EQ(t.rawStatus, "awaiting_approval");
    ASSERT_EQ(t.steps.size(), 3);
    EXPECT_EQ(t.steps[0], (TaskStep {1, QStringLiteral("tool"), QStringLiteral("read_file"), QStringLiteral("local-files"),
                                     StepStatus::ok, 120}));
    EXPECT_EQ(t.steps[1].n, 3);
    EXPECT_EQ(t.steps[2], TaskStep()) << "an element that is not an object is a step with defaults";
    EXPECT_EQ(t.stopReason, StopReason::budget);
    ASSERT_TRUE(t.approval);
    EXPECT_EQ(t.approval->risk, ApprovalRisk::write);
    ASSERT_TRUE(t.message);
    EXPECT_EQ(t.message->content, "Done");
    EXPECT_EQ(t.files.size(), 1);
    EXPECT_EQ(t.sources.size(), 1);
}

TEST(TaskTest, OddMembersTakeDefaults)
{
    const auto t = Task::fromJson(Json::parse(
        R"({"status": 3, "steps": {"n": 1}, "stop_reason": "MAX_STEPS", "approval": "a1", "message": ["m"]})"));
    EXPECT_EQ(t.status, TaskStatus::unknown);
    EXPECT_EQ(t.rawStatus, "3");
    EXPECT_TRUE(t.steps.isEmpty());
    EXPECT_EQ(t.stopReason, std::nullopt);
    EXPECT_EQ(t.approval, std::nullopt);
    EXPECT_EQ(t.message, std::nullopt);
    EXPECT_EQ(Task::fromJson(Json()), Task());
}

TEST(TaskTest, WireWords)
{
    struct Case { const char *word; TaskStatus status; };
    const Case cases[] = {
        {"reserved", TaskStatus::reserved},
        {"running", TaskStatus::running},
        {"awaiting_approval", TaskStatus::awaitingApproval},
        {"awaiting_device", TaskStatus::awaitingDevice},
        {"succeeded", TaskStatus::succeeded},
        {"failed", TaskStatus::failed},
        {"cancelled", TaskStatus::cancelled},
        {"canceled", TaskStatus::unknown},
        {"Running", TaskStatus::unknown},
        {"running ", TaskStatus::unknown},
        {"", TaskStatus::unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(parseTaskStatus(QString::fromUtf8(c.word)), c.status);
        const auto t = Task::fromJson(Json {{"status", c.word}});
        EXPECT_EQ(t.status, c.status);
        EXPECT_EQ(t.rawStatus, QString::fromUtf8(c.word)) << "the word is kept as it came";
    }

    struct StopCase { const char *json; std::optional<StopReason> reason; };
    const StopCase stops[] = {
        {R"("max_steps")", StopReason::maxSteps}, {R"("budget")", StopReason::budget},
        {R"("MAX_STEPS")", std::nullopt}, {R"(" budget")", std::nullopt}, {"1", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto &c : stops) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Task::fromJson(Json {{"stop_reason", Json::parse(c.json)}}).stopReason, c.reason);
    }
}

TEST(TaskStepTest, ReadsLeniently)
{
    struct Case { const char *why; const char *json; TaskStep expected; };
    const Case cases[] = {
        {"no type ran the model", R"({"n": 1})", {1, QStringLiteral("model"), std::nullopt, std::nullopt, StepStatus::unknown, 0}},
        {"an empty type stays empty", R"({"type": ""})", {0, QString(), std::nullopt, std::nullopt, StepStatus::unknown, 0}},
        {"a null type is a missing one", R"({"type": null})", {0, QStringLiteral("model"), std::nullopt, std::nullopt, StepStatus::unknown, 0}},
        {"numbers as texts, ids as numbers", R"({"n": "4", "tool": 9, "server": "s", "status": "invalid", "ms": 1.5})",
         {4, QStringLiteral("model"), QStringLiteral("9"), QStringLiteral("s"), StepStatus::invalid, 2}},
        {"a fraction in a text is not read", R"({"n": "4.0", "ms": "12.5", "status": "OK"})",
         {0, QStringLiteral("model"), std::nullopt, std::nullopt, StepStatus::unknown, 0}},
        {"wrapped", R"({"data": {"status": "error"}})", {0, QStringLiteral("model"), std::nullopt, std::nullopt, StepStatus::error, 0}},
        {"pending", R"({"status": "pending", "tool": ""})", {0, QStringLiteral("model"), QString(), std::nullopt, StepStatus::pending, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TaskStep::fromJson(Json::parse(c.json)), c.expected);
    }
}
