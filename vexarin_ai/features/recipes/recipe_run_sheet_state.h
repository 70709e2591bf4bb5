#pragma once

#include "vexarin_ai/api/records/recipe.h"
#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/features/chat/turn/task_poller.h"
#include "vexarin_ai/ui/change_notifier.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumaroq {

class AssistantApi;
class MeController;

// One run of a recipe, as its run sheet follows it: the run request, then the started task through
// a TaskPoller, and the answers to the approvals the task asks for.
//
// - run() starts at most one task: it does nothing while a run is out or once a task is known.
//   A refusal for the balance sets insufficientBalance() and records no error; any other failure
//   is error(). The first answer is handed to the poller before it starts, so a task that has
//   already ended needs no further request.
// - When the poller completes (the task ended, or polling stopped, dispose() included) the account
//   summary is refreshed.
// - decide() answers the latest task's approval and hands the answer to the poller. A failure is
//   kept in error(); after a closed approval the task is fetched once more (a failure of that
//   fetch is ignored). One decision at a time.
// - After dispose() answers still on their way change nothing: a run answered later starts no
//   poller, a decision that fails later records nothing, and no one is notified.
class RecipeRunSheetState : public ChangeNotifier {
    Q_OBJECT
public:
    RecipeRunSheetState(AssistantApi &api, Recipe recipe, MeController *me, TaskPollerOptions pollerOptions = {},
                        QObject *parent = nullptr);
    ~RecipeRunSheetState() override;

    const Recipe &recipe() const { return m_recipe; }
    bool running() const { return m_running; }
    bool deciding() const { return m_deciding; }
    bool insufficientBalance() const { return m_insufficientBalance; }
    const std::exception_ptr &error() const { return m_error; }
    // None before the start.
    TaskPoller *poller() const { return m_poller; }
    // The poller's latest task; none before the start.
    std::optional<Task> task() const;

    // params: the parameter map (a JSON object in the form's order); text: the free text as typed.
    QCoro::Task<> run(std::optional<Json> params, std::optional<QString> text);
    QCoro::Task<> decide(bool approve);
    void dispose() override;

private:
    AssistantApi &m_api;
    Recipe m_recipe;
    QPointer<MeController> m_me;
    TaskPollerOptions m_pollerOptions;
    TaskPoller *m_poller = nullptr;
    std::exception_ptr m_error;
    bool m_running = false;
    bool m_deciding = false;
    bool m_insufficientBalance = false;
};

} // namespace lumaroq
