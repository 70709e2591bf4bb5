#pragma once

#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/features/chat/message/task_step_text.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace lumaroq {

class ProgressRing;

// A task as a block: a status row (a progress ring unless the task has ended, then the status
// text as received), the reason it stopped early, and one numbered row per step with its status
// and duration in milliseconds. Waiting states get no rows of their own: the status says them.
//
// Key texts: "task-status", "task-stop-reason", "task-step-" followed by the step's number.
class TaskStepsView : public QWidget {
    Q_OBJECT
public:
    explicit TaskStepsView(Task task, TaskViewContext context = {}, QWidget *parent = nullptr);

    void setTask(Task task);
    const Task &task() const { return m_task; }

    // The step rows' texts in order.
    QStringList stepTexts() const;
    QString statusText() const;
    bool showsProgress() const;

private:
    void rebuild();

    Task m_task;
    TaskViewContext m_context;
    QPointer<ConnectionDirectory> m_directory;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace lumaroq
