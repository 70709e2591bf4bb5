#pragma once

#include "vexarin_ai/api/records/approval.h"
#include "vexarin_ai/api/records/generated_file.h"
#include "vexarin_ai/api/records/message.h"
#include "vexarin_ai/api/records/source.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

enum class TaskStatus { reserved, running, awaitingApproval, awaitingDevice, succeeded, failed, cancelled, unknown };
enum class StepStatus { ok, error, pending, invalid, unknown };
enum class StopReason { maxSteps, budget };

// The wire words, compared exactly; a word the program does not know is `unknown`.
TaskStatus parseTaskStatus(const QString &word);
StepStatus parseStepStatus(const QString &word);

// One step of a task.
struct TaskStep {
    qint64 n = 0;
    QString type = QStringLiteral("model"); // a step that names no type ran the model
    std::optional<QString> tool;
    std::optional<QString> server;
    StepStatus status = StepStatus::unknown;
    qint64 ms = 0; // duration

    bool operator==(const TaskStep &) const = default;

    static TaskStep fromJson(const Json &j);
};

// A server task that carries a turn or a recipe run beyond the stream.
struct Task {
    QString id;
    TaskStatus status = TaskStatus::unknown;
    QString rawStatus; // the status word as it came, for the localized status text
    QList<TaskStep> steps;
    std::optional<StopReason> stopReason;
    std::optional<Approval> approval;
    std::optional<Message> message; // the turn's answer once the task has produced it
    QList<GeneratedFile> files;
    QList<Source> sources;

    bool operator==(const Task &) const = default;

    static Task fromJson(const Json &j);
};

} // namespace lumaroq
