#include "vexarin_ai/api/records/task.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

TaskStatus parseTaskStatus(const QString &word)
{
    static const struct {
        const char16_t *word;
        TaskStatus status;
    } words[] = {
        {u"reserved", TaskStatus::reserved},
        {u"running", TaskStatus::running},
        {u"awaiting_approval", TaskStatus::awaitingApproval},
        {u"awaiting_device", TaskStatus::awaitingDevice},
        {u"succeeded", TaskStatus::succeeded},
        {u"failed", TaskStatus::failed},
        {u"cancelled", TaskStatus::cancelled},
    };
    for (const auto &w : words) {
        if (word == QStringView(w.word))
            return w.status;
    }
    return TaskStatus::unknown;
}

StepStatus parseStepStatus(const QString &word)
{
    if (word == u"ok")
        return StepStatus::ok;
    if (word == u"error")
        return StepStatus::error;
    if (word == u"pending")
        return StepStatus::pending;
    if (word == u"invalid")
        return StepStatus::invalid;
    return StepStatus::unknown;
}

TaskStep TaskStep::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    TaskStep s;
    s.n = json::integer(json::member(j, "n"));
    s.type = json::text(json::member(j, "type"), QStringLiteral("model"));
    s.tool = json::optText(json::member(j, "tool"));
    s.server = json::optText(json::member(j, "server"));
    s.status = parseStepStatus(json::text(json::member(j, "status")));
    s.ms = json::integer(json::member(j, "ms"));
    return s;
}

Task Task::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Task t;
    t.id = json::text(json::member(j, "id"));
    t.rawStatus = json::text(json::member(j, "status"));
    t.status = parseTaskStatus(t.rawStatus);
    t.steps = recordjson::listOf<TaskStep>(json::member(j, "steps"));
    if (const Json &reason = json::member(j, "stop_reason"); reason.is_string()) {
        if (reason == "max_steps")
            t.stopReason = StopReason::maxSteps;
        else if (reason == "budget")
            t.stopReason = StopReason::budget;
    }
    if (const Json &approval = json::member(j, "approval"); approval.is_object())
        t.approval = Approval::fromJson(approval);
    if (const Json &message = json::member(j, "message"); message.is_object())
        t.message = Message::fromJson(message);
    t.files = recordjson::files(json::member(j, "files"));
    t.sources = recordjson::sources(json::member(j, "sources"));
    return t;
}

} // namespace lumaroq
