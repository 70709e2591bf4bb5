#include "vexarin_ai/features/recipes/recipe_run_sheet_state.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/ui/detach.h"

namespace lumaroq {

RecipeRunSheetState::RecipeRunSheetState(AssistantApi &api, Recipe recipe, MeController *me,
                                         TaskPollerOptions pollerOptions, QObject *parent)
    : ChangeNotifier(parent), m_api(api), m_recipe(std::move(recipe)), m_me(me), m_pollerOptions(pollerOptions)
{
}

RecipeRunSheetState::~RecipeRunSheetState()
{
    dispose();
}

std::optional<Task> RecipeRunSheetState::task() const
{
    return m_poller ? m_poller->task() : std::nullopt;
}

void RecipeRunSheetState::dispose()
{
    if (disposed())
        return;
    ChangeNotifier::dispose();
    // Stopping completes the poller, which refreshes the summary: the task itself goes on on the
    // service and may have cost something already.
    if (m_poller)
        m_poller->dispose();
}

QCoro::Task<> RecipeRunSheetState::run(std::optional<Json> params, std::optional<QString> text)
{
    if (m_running || m_poller || disposed())
        co_return;
    QPointer<RecipeRunSheetState> self(this);
    m_running = true;
    m_error = nullptr;
    m_insufficientBalance = false;
    notify();
    try {
        auto starting = m_api.runRecipe(m_recipe.id, std::move(params), std::move(text));
        const Task first = co_await std::move(starting);
        if (!self || disposed())
            co_return;
        // The service client outlives every account's objects.
        auto *poller = new TaskPoller([api = &m_api](QString taskId) { return api->task(std::move(taskId)); },
                                      first.id, m_pollerOptions, this);
        connect(poller, &TaskPoller::changed, this, [this] { notify(); });
        poller->feed(first);
        poller->start();
        QPointer<MeController> me = m_me;
        poller->done().whenDone([me] {
            if (me)
                detach(me->refresh());
        });
        m_poller = poller;
    } catch (const std::exception &) {
        if (!self || disposed())
            co_return;
        const std::exception_ptr failure = std::current_exception();
        if (AssistantErrors::isInsufficientBalance(failure))
            m_insufficientBalance = true;
        else
            m_error = failure;
    }
    m_running = false;
    notify();
}

QCoro::Task<> RecipeRunSheetState::decide(bool approve)
{
    const std::optional<Task> latest = task();
    if (m_deciding || disposed() || !latest || !latest->approval)
        co_return;
    QPointer<RecipeRunSheetState> self(this);
    const QString approvalId = latest->approval->id;
    const QString taskId = m_poller->taskId();
    m_deciding = true;
    notify();
    bool closed = false;
    try {
        auto deciding = approve ? m_api.approve(approvalId) : m_api.reject(approvalId);
        const Task answered = co_await std::move(deciding);
        if (!self || disposed())
            co_return;
        m_poller->feed(answered);
    } catch (const std::exception &) {
        if (!self || disposed())
            co_return;
        m_error = std::current_exception();
        closed = AssistantErrors::isApprovalClosed(m_error);
    }
    if (closed) {
        // Answered elsewhere: show the task as it stands now.
        notify();
        try {
            auto fetching = m_api.task(taskId);
            const Task current = co_await std::move(fetching);
            if (!self || disposed())
                co_return;
            m_poller->feed(current);
        } catch (const std::exception &) {
            if (!self || disposed())
                co_return;
        }
    }
    m_deciding = false;
    notify();
}

} // namespace lumaroq
