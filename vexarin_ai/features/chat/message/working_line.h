#pragma once

#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/features/chat/message/task_step_text.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace lumaroq {

class ProgressRing;

// The time text of a working line: whole seconds (fractions dropped, below zero counts as 0), "7 s"
// below a minute, else minutes and two-digit seconds, "1 m 05 s"; there is no hour unit.
QString formatElapsed(std::chrono::milliseconds duration);

// The status line under an answer. Live (no elapsed time): a progress ring and "Working… 12 s",
// counting up from `started` on the one shared one-second ticker of all live lines while it is
// shown. Finished: "Worked for 2 m 05 s" in a smaller type.
//
// When the task gives rows (its steps, a wait for approval or for this computer, an early stop),
// the line carries an arrow and a click on it opens or closes them; without rows it reacts to
// nothing. The open state survives new inputs.
//
// Key texts: "working-line" (itself), "working-toggle" (the clickable line), "working-steps" (the
// opened rows).
class WorkingLine : public QWidget {
    Q_OBJECT
public:
    WorkingLine(std::optional<QDateTime> started, std::optional<std::chrono::milliseconds> elapsed,
                std::optional<Task> task, TaskViewContext context = {}, QWidget *parent = nullptr);
    ~WorkingLine() override;

    // The running turn: counts up from started (none counts as now).
    void setLive(std::optional<QDateTime> started, std::optional<Task> task);
    // The ended turn, with the time it took.
    void setFinished(std::chrono::milliseconds elapsed, std::optional<Task> task);

    bool isLive() const { return !m_elapsed.has_value(); }
    bool expanded() const { return m_expanded; }
    // Whether the task gives any row, so that the line can be opened.
    bool hasRows() const;
    // The line's text as shown now.
    QString text() const;
    // The rows' texts, whether shown or not.
    QStringList rowTexts() const;

    // How many lines follow the one shared ticker now, and whether it runs.
    static int tickingLines();
    static bool tickerRunning();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Toggle;
    struct Row;
    QList<Row> rows() const;
    void setInputs(std::optional<QDateTime> started, std::optional<std::chrono::milliseconds> elapsed,
                   std::optional<Task> task);
    void toggle();
    void refresh();
    void refreshText();
    void rebuildRows();
    void followTicker();
    QDateTime now() const;

    std::optional<QDateTime> m_started;
    std::optional<std::chrono::milliseconds> m_elapsed;
    std::optional<Task> m_task;
    TaskViewContext m_context;
    QPointer<ConnectionDirectory> m_directory;
    bool m_expanded = false;
    bool m_ticking = false;

    Toggle *m_toggle = nullptr;
    QWidget *m_steps = nullptr;
    QVBoxLayout *m_stepsLayout = nullptr;
};

} // namespace lumaroq
