#include "vexarin_ai/features/recipes/recipe_run_sheet.h"
#include "vexarin_ai/features/recipes/recipe_run_sheet_state.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/features/chat/message/task_steps_view.h"
#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_ai/tests/features/recipes/recipes_fixture.h"
#include "vexarin_ai/tests/support/all_answered.h"
#include "vexarin_kit/ui/vexarin_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

struct RecipeRunSheetTest : RecipesFixture {
    AppLocalizations en = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    RecipeRunSheet *sheet = nullptr;

    Recipe listed(const char *id)
    {
        for (const Recipe &r : await(services->api().recipes())) {
            if (r.id == QLatin1String(id))
                return r;
        }
        ADD_FAILURE() << "no recipe " << id;
        return {};
    }

    void open(Recipe recipe, TaskPollerOptions polling = {})
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        sheet = new RecipeRunSheet(*services, me.get(), directory.get(), std::move(recipe), window.get(), en, polling);
        layout->addWidget(sheet);
        window->resize(640, 900);
        window->show();
    }

    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    bool shown(const QString &key) const
    {
        QWidget *w = find(key);
        return w && w->isVisible();
    }

    QString textOf(const QString &key) const
    {
        auto *label = find<QLabel>(key);
        return label && label->isVisible() ? label->text() : QString();
    }

    void type(const QString &key, const QString &text) { QTest::keyClicks(find<QLineEdit>(key), text); }
    void pressRun() { QTest::mouseClick(find<QPushButton>("recipe-run"), Qt::LeftButton); }

    TaskStatus status() const { return sheet->state().task() ? sheet->state().task()->status : TaskStatus::unknown; }
};

} // namespace

TEST_F(RecipeRunSheetTest, ARecipeWithoutParametersRunsItsTextAsTypedAndAFinishedFirstAnswerNeedsNoPoll)
{
    struct Case { const char *why; Recipe recipe; const char *typed; const char *body; };
    const Case cases[] = {
        {"no params member: an empty field sends nothing", listed("rcp-plan"), "", "{}"},
        {"params that are no object", recipeOf(R"({"id":"rcp-plan","name":"Plan","params":["url"]})"), "  Tidy up  ",
         R"({"text":"  Tidy up  "})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const size_t summaries = requestsTo("GET", "/api/assistant/me");
        open(c.recipe);
        ASSERT_TRUE(shown("recipe-text"));
        EXPECT_TRUE(window->findChildren<QLineEdit *>().isEmpty()) << "no parameter fields";
        QTest::keyClicks(find<QPlainTextEdit>("recipe-text"), QString::fromLatin1(c.typed));
        pressRun();
        ASSERT_TRUE(spinUntil([&] { return status() == TaskStatus::succeeded; }));
        EXPECT_EQ(lastBody("POST", "/api/assistant/recipes/rcp-plan/run").dump(), Json::parse(c.body).dump());
        EXPECT_FALSE(shown("recipe-text"));
        EXPECT_FALSE(shown("recipe-run")) << "no second run";
        EXPECT_TRUE(spinUntil([&] { return shown("recipe-task"); })) << "a new view is shown after the event";
        EXPECT_EQ(find<TaskStepsView>("recipe-task")->statusText(), "Done");
        EXPECT_TRUE(textOf("recipe-answer").contains("is done"));
        EXPECT_TRUE(find<QLabel>("recipe-answer")->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_TRUE(spinUntil([&] { return requestsTo("GET", "/api/assistant/me") > summaries; }))
            << "the summary follows the ended task";
        spin(std::chrono::milliseconds(300));
        EXPECT_EQ(requestsTo("GET", "/api/assistant/tasks/"), 0u) << "the first answer had ended";
        window.reset();
    }
}

TEST_F(RecipeRunSheetTest, ValidatesOnRunAndSendsTheFilledFieldsAsTheirTypes)
{
    const Recipe summary = listed("rcp-summary");
    struct Case {
        const char *why;
        const char *url;
        const char *words;
        const char *urlError;
        const char *wordsError;
        const char *params; // the params sent, or none when the run is blocked
    };
    const Case cases[] = {
        {"a blank required field", "", "", "Required", nullptr, nullptr},
        {"spaces in a required field", "   ", "", "Required", nullptr, nullptr},
        {"letters in a number, every field at once", "", "12a", "Required", "Enter a number.", nullptr},
        {"an optional empty number is not sent", " https://example.org ", "", nullptr, nullptr,
         R"({"url":"https://example.org"})"},
        {"spaces between groups and a decimal comma", "u", "1 234,5", nullptr, nullptr, R"({"url":"u","words":1234.5})"},
        {"commas between groups and a decimal point", "u", "1,234.5", nullptr, nullptr, R"({"url":"u","words":1234.5})"},
        {"a whole number as a floating-point one", "u", "3", nullptr, nullptr, R"({"url":"u","words":3.0})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const size_t runs = requestsTo("POST", "/api/assistant/recipes/rcp-summary/run");
        open(summary);
        EXPECT_EQ(textOf("recipe-param-url-help"), "Address of the page");
        type("recipe-param-url", QString::fromLatin1(c.url));
        type("recipe-param-words", QString::fromUtf8(c.words));
        EXPECT_FALSE(shown("recipe-param-url-error")) << "nothing is validated while typing";
        pressRun();
        EXPECT_EQ(textOf("recipe-param-url-error"), QString::fromLatin1(c.urlError ? c.urlError : ""));
        EXPECT_EQ(textOf("recipe-param-words-error"), QString::fromLatin1(c.wordsError ? c.wordsError : ""));
        if (!c.params) {
            spin(std::chrono::milliseconds(100));
            EXPECT_EQ(requestsTo("POST", "/api/assistant/recipes/rcp-summary/run"), runs);
            EXPECT_TRUE(shown("recipe-run"));
        } else {
            ASSERT_TRUE(spinUntil([&] { return status() == TaskStatus::awaitingApproval; }));
            const Json body = lastBody("POST", "/api/assistant/recipes/rcp-summary/run");
            EXPECT_EQ(body.dump(), Json({{"params", Json::parse(c.params)}}).dump());
        }
        window.reset();
    }
}

TEST_F(RecipeRunSheetTest, ASwitchNeverTouchedIsSentAsFalse)
{
    scriptRuns("rcp-digest", "instant");
    const Recipe digest = listed("rcp-digest");
    for (const bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "toggled" : "untouched");
        open(digest);
        auto *flag = find<HouseSwitch>("recipe-param-include_calendar");
        ASSERT_TRUE(flag);
        EXPECT_FALSE(flag->isChecked());
        if (toggle)
            QTest::mouseClick(flag, Qt::LeftButton);
        pressRun();
        ASSERT_TRUE(spinUntil([&] { return status() == TaskStatus::succeeded; }));
        EXPECT_EQ(lastBody("POST", "/api/assistant/recipes/rcp-digest/run"),
                  Json({{"params", {{"include_calendar", toggle}}}}));
        window.reset();
    }
}

TEST_F(RecipeRunSheetTest, ARefusedRunShowsTheBalanceNoticeOrTheFailureAndKeepsTheForm)
{
    const char *path = "/api/assistant/recipes/rcp-plan/run";
    queue("POST", path, 402, R"({"error":{"code":"insufficient_balance","message":"Top up."}})");
    queue("POST", path, 500, R"({"error":{"code":"server_error","message":"Down."}})");
    open(listed("rcp-plan"));
    QTest::keyClicks(find<QPlainTextEdit>("recipe-text"), "Plan");
    pressRun();
    ASSERT_TRUE(spinUntil([&] { return shown("balance-too-low"); }));
    EXPECT_EQ(textOf("balance-too-low"), "Your Lumaroq balance is too low.");
    EXPECT_FALSE(shown("recipe-error")) << "the notice says it";
    EXPECT_TRUE(find<QPushButton>("recipe-run")->isEnabled());
    EXPECT_EQ(find<QPlainTextEdit>("recipe-text")->toPlainText(), "Plan") << "the input stays as typed";

    pressRun();
    ASSERT_TRUE(spinUntil([&] { return shown("recipe-error"); }));
    EXPECT_FALSE(shown("balance-too-low"));
    EXPECT_FALSE(textOf("recipe-error").isEmpty());
    EXPECT_TRUE(shown("recipe-text"));

    pressRun();
    ASSERT_TRUE(spinUntil([&] { return status() == TaskStatus::succeeded; }));
    EXPECT_FALSE(shown("recipe-error"));
}

TEST_F(RecipeRunSheetTest, ApprovingDisablesBothButtonsUntilTheAnswer)
{
    open(listed("rcp-summary"));
    type("recipe-param-url", "https://example.org");
    pressRun();
    ASSERT_TRUE(spinUntil([&] { return shown("approval-card"); }));
    const QString approval = sheet->state().task()->approval->id;
    const std::string approvePath = "/api/assistant/approvals/" + approval.toStdString() + "/approve";
    // The service's own answer, a little late.
    queue("POST", approvePath, 200,
          Json({{"data", {{"id", sheet->state().task()->id.toStdString()}, {"status", "succeeded"},
                          {"message", {{"id", "m"}, {"role", "assistant"}, {"content", "Summary ready."}}}}}}).dump(),
          std::chrono::milliseconds(600));

    QTest::mouseClick(find<QPushButton>("approval-approve"), Qt::LeftButton);
    EXPECT_FALSE(find<QPushButton>("approval-approve")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("approval-reject")->isEnabled());
    QTest::mouseClick(find<QPushButton>("approval-approve"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("approval-reject"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return status() == TaskStatus::succeeded; }));
    EXPECT_EQ(requestsTo("POST", "/api/assistant/approvals/"), 1u) << "a second press is impossible";
    EXPECT_FALSE(shown("approval-card"));
    EXPECT_EQ(textOf("recipe-answer"), "Summary ready.");
    EXPECT_FALSE(sheet->state().deciding());
}

TEST_F(RecipeRunSheetTest, AnApprovalAnsweredElsewhereShowsTheClosedTextAndTheCurrentTask)
{
    // No poll of its own brings the answered task before the press.
    open(listed("rcp-summary"), TaskPollerOptions {.interval = std::chrono::hours(1)});
    type("recipe-param-url", "https://example.org");
    pressRun();
    ASSERT_TRUE(spinUntil([&] { return shown("approval-card"); }));
    ASSERT_TRUE(spinUntil([&] { return requestsTo("GET", "/api/assistant/tasks/") == 1 && !sheet->state().poller()->inFlight(); }));
    const Task waiting = *sheet->state().task();
    EXPECT_EQ(await(services->api().approve(waiting.approval->id)).status, TaskStatus::succeeded);
    const size_t polls = requestsTo("GET", "/api/assistant/tasks/");

    QTest::mouseClick(find<QPushButton>("approval-approve"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return status() == TaskStatus::succeeded; }));
    EXPECT_EQ(textOf("recipe-error"), "This approval is no longer open. The task has been updated.");
    EXPECT_EQ(requestsTo("GET", "/api/assistant/tasks/"), polls + 1) << "fetched once more";
    EXPECT_FALSE(shown("approval-card"));
    EXPECT_TRUE(textOf("recipe-answer").contains("https://example.org"));
    EXPECT_FALSE(sheet->state().deciding());
}

TEST_F(RecipeRunSheetTest, ClosingTheSheetDuringARunStopsPollingAndRefreshesTheSummary)
{
    scriptRuns("rcp-digest", "steps");
    const Recipe digest = listed("rcp-digest");
    window = std::make_unique<QWidget>();
    window->resize(800, 900);
    window->show();
    bool closed = false;
    [](QWidget *context, AppServices &services, MeController *me, ConnectionDirectory *directory, Recipe recipe,
       AppLocalizations l10n, bool &closed) -> QCoro::Task<> {
        co_await showRecipeRun(context, services, me, directory, std::move(recipe), std::move(l10n));
        closed = true;
    }(window.get(), *services, me.get(), directory.get(), digest, en, closed);
    auto *sheet = window->findChild<VexarinSheet *>("recipe-run-sheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(spinUntil([&] { return find<QPushButton>("recipe-run") && find<QPushButton>("recipe-run")->isVisible(); }));
    pressRun();
    ASSERT_TRUE(spinUntil([&] { return shown("recipe-task") && requestsTo("GET", "/api/assistant/tasks/") >= 1; }));
    const size_t summaries = requestsTo("GET", "/api/assistant/me");

    sheet->dismiss();
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    const size_t polls = requestsTo("GET", "/api/assistant/tasks/");
    EXPECT_TRUE(spinUntil([&] { return requestsTo("GET", "/api/assistant/me") > summaries; }));
    spin(std::chrono::milliseconds(2500));
    EXPECT_EQ(requestsTo("GET", "/api/assistant/tasks/"), polls) << "polling stopped with the sheet";
}

TEST_F(RecipeRunSheetTest, AnswersAfterTheCloseChangeNothing)
{
    // A run answered after the close starts no poller.
    queue("POST", "/api/assistant/recipes/rcp-plan/run", 201,
          R"({"data":{"id":"task-late","status":"running","steps":[]}})", std::chrono::milliseconds(400));
    open(listed("rcp-plan"));
    pressRun();
    EXPECT_TRUE(sheet->state().running());
    sheet->dispose();
    ASSERT_TRUE(spinUntil([&] { return allAnswered(services->http()); })) << "the run's answer came";
    // Longer than a poller's first wait.
    spin(std::chrono::milliseconds(1500));
    EXPECT_EQ(sheet->state().poller(), nullptr);
    EXPECT_EQ(requestsTo("GET", "/api/assistant/tasks/"), 0u);
    window.reset();

    // A decision that fails after the close records nothing.
    RecipeRunSheetState state(services->api(), listed("rcp-summary"), me.get());
    await(state.run(Json({{"url", "https://example.org"}}), std::nullopt));
    ASSERT_TRUE(state.task() && state.task()->approval);
    queue("POST", "/api/assistant/approvals/" + state.task()->approval->id.toStdString() + "/reject", 409,
          R"({"error":{"code":"approval_closed","message":"Answered."}})", std::chrono::milliseconds(300));
    int notified = 0;
    QObject::connect(&state, &RecipeRunSheetState::changed, [&] { ++notified; });
    auto deciding = state.decide(false);
    state.dispose();
    await(std::move(deciding));
    EXPECT_EQ(state.error(), nullptr);
    EXPECT_EQ(notified, 1) << "only the switch to deciding, before the close";
    EXPECT_TRUE(state.poller()->stopped());
}

} // namespace lumaroq::test
