#include "vexarin_ai/api/records/approval.h"
#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/bridge/mcp/server_registry.h"
#include "vexarin_ai/l10n/app_strings.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

// A small English table and a German one that lacks most keys.
AppStrings fixture(const char *germanJson = R"({"close": "Schließen", "receiptSteps": "{n} Schritte"})")
{
    const auto english = VexarinTextTable::fromJson(R"({
        "close": "Close",
        "receiptStep": "1 step",
        "receiptSteps": "{n} steps",
        "quickAskShortcutFailed": "Could not register {shortcut}: {error}",
        "planOther": "Plan: {code}",
        "suggestGroupWrite": "Write",
        "suggestWrite3": "Write a product description for "
    })");
    return AppStrings(QStringLiteral("de"), VexarinTextTable::fromJson(germanJson), english);
}

} // namespace

TEST(AppStringsTest, LookupFallsBackToEnglishThenToTheKey)
{
    const AppStrings de = fixture();
    EXPECT_EQ(de.languageCode(), QStringLiteral("de"));
    EXPECT_EQ(de.t(QStringLiteral("close")), QStringLiteral("Schließen"));
    EXPECT_EQ(de.close(), QStringLiteral("Schließen"));
    EXPECT_EQ(de.t(QStringLiteral("receiptStep")), QStringLiteral("1 step"));
    EXPECT_EQ(de.t(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
}

TEST(AppStringsTest, PlaceholdersAreReplacedInArgumentOrder)
{
    const AppStrings en = fixture("{}");
    struct Case { const char *why; VexarinTextArgs args; QString text; };
    const Case cases[] = {
        {"no arguments leave every placeholder", {}, "Could not register {shortcut}: {error}"},
        {"both", {{"shortcut", "Ctrl+Space"}, {"error", "taken"}}, "Could not register Ctrl+Space: taken"},
        {"a value with a later placeholder has it replaced too", {{"shortcut", "{error}"}, {"error", "taken"}},
         "Could not register taken: taken"},
        {"an argument the text lacks changes nothing", {{"n", "3"}}, "Could not register {shortcut}: {error}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(en.t(QStringLiteral("quickAskShortcutFailed"), c.args), c.text);
    }
    EXPECT_EQ(en.quickAskShortcutFailed(QStringLiteral("{error}"), QStringLiteral("busy")),
              QStringLiteral("Could not register busy: busy"));
}

TEST(AppStringsTest, CountsAndCodes)
{
    const AppStrings en = fixture("{}");
    EXPECT_EQ(en.receiptSteps(0), QStringLiteral("0 steps"));
    EXPECT_EQ(en.receiptSteps(1), QStringLiteral("1 step"));
    EXPECT_EQ(en.receiptSteps(12), QStringLiteral("12 steps"));
    EXPECT_EQ(fixture().receiptSteps(3), QStringLiteral("3 Schritte"));
    EXPECT_EQ(en.planName(QStringLiteral("team")), QStringLiteral("Plan: team"));
    EXPECT_EQ(en.planName(QString()), QStringLiteral("Plan: "));
}

TEST(AppStringsTest, Choosers)
{
    const AppStrings en; // the program's English table
    struct Case { const char *why; QString chosen; QString expected; };
    const Case cases[] = {
        {"free limit: monthly", en.freeLimit(QStringLiteral("monthly")), en.freeLimitMonthly()},
        {"free limit: stronger", en.freeLimit(QStringLiteral("stronger")), en.freeLimitStronger()},
        {"free limit: other", en.freeLimit(QStringLiteral("daily")), en.freeLimitReached()},
        {"free limit: none", en.freeLimit(std::nullopt), en.freeLimitReached()},
        {"plan: free", en.planName(QStringLiteral("free")), en.planFree()},
        {"plan: plus", en.planName(QStringLiteral("plus")), en.planPlus()},
        {"plan: pro", en.planName(QStringLiteral("pro")), en.planPro()},
        {"plan: other", en.planName(QStringLiteral("Pro")), en.planOther(QStringLiteral("Pro"))},
        {"stop: steps", en.stopReason(StopReason::maxSteps), en.stopMaxSteps()},
        {"stop: budget", en.stopReason(StopReason::budget), en.stopBudget()},
        {"step: ok", en.stepStatus(StepStatus::ok), en.stepOk()},
        {"step: error", en.stepStatus(StepStatus::error), en.stepError()},
        {"step: pending", en.stepStatus(StepStatus::pending), en.stepPending()},
        {"step: invalid", en.stepStatus(StepStatus::invalid), en.stepInvalid()},
        {"step: unknown", en.stepStatus(StepStatus::unknown), en.stepUnknown()},
        {"risk: write", en.risk(ApprovalRisk::write), en.riskWrite()},
        {"risk: destructive", en.risk(ApprovalRisk::destructive), en.riskDestructive()},
        {"task: reserved", en.taskStatus(QStringLiteral("reserved")), en.taskReserved()},
        {"task: running", en.taskStatus(QStringLiteral("running")), en.taskRunning()},
        {"task: approval", en.taskStatus(QStringLiteral("awaiting_approval")), en.taskAwaitingApproval()},
        {"task: device", en.taskStatus(QStringLiteral("awaiting_device")), en.taskAwaitingDevice()},
        {"task: succeeded", en.taskStatus(QStringLiteral("succeeded")), en.taskSucceeded()},
        {"task: failed", en.taskStatus(QStringLiteral("failed")), en.taskFailed()},
        {"task: cancelled", en.taskStatus(QStringLiteral("cancelled")), en.taskCancelled()},
        {"task: an unknown status is shown as it came", en.taskStatus(QStringLiteral("paused_by_ops")), "paused_by_ops"},
        {"task: the match is exact", en.taskStatus(QStringLiteral("Running")), "Running"},
        {"suggestion group", en.suggestGroup(QStringLiteral("products")), en.suggestGroupProducts()},
        {"suggestion", en.suggestTask(QStringLiteral("plan"), 5), en.suggestPlan5()},
        {"unknown group shows the built key", en.suggestTask(QStringLiteral("music"), 1), "suggestMusic1"},
        {"empty group", en.suggestGroup(QString()), "suggestGroup"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(c.expected.isEmpty());
        EXPECT_EQ(c.chosen, c.expected);
    }
}

TEST(AppStringsTest, PlanStatusShowsNothingWhenActive)
{
    const AppStrings en;
    EXPECT_EQ(en.planStatus(std::nullopt), std::nullopt);
    EXPECT_EQ(en.planStatus(QStringLiteral("active")), std::nullopt);
    EXPECT_EQ(en.planStatus(QStringLiteral("past_due")), en.planPastDue());
    EXPECT_EQ(en.planStatus(QStringLiteral("canceled")), en.planCanceled());
    EXPECT_EQ(en.planStatus(QStringLiteral("incomplete")), en.planIncomplete());
    EXPECT_EQ(en.planStatus(QStringLiteral("trialing")), QStringLiteral("trialing"));
}

TEST(AppStringsTest, TypedAccessorsFillTheirPlaceholders)
{
    const AppStrings en;
    // Each text, filled, holds the value given and no placeholder any more.
    const QStringList filled{
        en.removeAttachment(QStringLiteral("V1")), en.namedAction(QStringLiteral("V1"), QStringLiteral("V2")),
        en.receiptTier(QStringLiteral("V1")), en.receiptSaved(41.6),
        en.receiptPrice(QStringLiteral("V1"), QStringLiteral("V2")), en.receiptFreeAllowance(QStringLiteral("V1")),
        en.approvalExpires(QStringLiteral("V1")), en.disconnectConfirm(QStringLiteral("V1")), en.recipeRuns(7),
        en.lastRun(QStringLiteral("V1")), en.connectResultConnected(QStringLiteral("V1")),
        en.connectResultDenied(QStringLiteral("V1")), en.connectResultFailed(QStringLiteral("V1")),
        en.welcomeBalance(QStringLiteral("V1")), en.modelPrice(QStringLiteral("V1"), QStringLiteral("V2")),
        en.planOther(QStringLiteral("V1")), en.planPeriodEnd(QStringLiteral("V1")), en.bridgePairedAs(QStringLiteral("V1")),
        en.bridgeBlenderBody(QStringLiteral("V1")), en.bridgeRhinoBody(QStringLiteral("V1")),
        en.bridgeSketchupBody(QStringLiteral("V1")), en.bridgeServerRunning(7), en.bridgeServerFailed(QStringLiteral("V1")),
        en.bridgeAppReachable(QStringLiteral("V1")), en.bridgeAllowCodeTools({QStringLiteral("V1"), QStringLiteral("V2")}),
        en.updateUpToDate(QStringLiteral("V1")), en.updateDownloading(QStringLiteral("V1")), en.updateReady(QStringLiteral("V1")),
        en.quickAskShortcutBody(QStringLiteral("V1")), en.quickAskShortcutFailed(QStringLiteral("V1"), QStringLiteral("V2")),
        en.notifyApprovalNeeded(QStringLiteral("V1")), en.workingElapsed(QStringLiteral("V1")),
        en.workedFor(QStringLiteral("V1")), en.showAllLines(7), en.sourcesMore(7),
        en.bridgeStep1(), en.bridgeSketchupStep3(), en.bridgeSketchupUnreachable(),
    };
    for (const QString &text : filled) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(VexarinTextTable::placeholders(text).isEmpty());
    }
    EXPECT_EQ(en.namedAction(QStringLiteral("Run"), QStringLiteral("Weekly summary")), QStringLiteral("Run Weekly summary"));
    // In Arabic the name keeps its own direction inside the sentence, and the action, Arabic itself, needs none.
    const QString connect = QStringLiteral("اتصال");
    EXPECT_EQ(AppStrings(QStringLiteral("ar")).namedAction(connect, QStringLiteral("Drive")),
              connect + QStringLiteral(" \u2068Drive\u2069"));
    EXPECT_TRUE(en.receiptSaved(41.6).contains(QStringLiteral("42%")));
    EXPECT_TRUE(en.bridgeAllowCodeTools({QStringLiteral("run_code"), QStringLiteral("exec")}).contains(QStringLiteral("(run_code, exec)")));
    EXPECT_TRUE(en.bridgeStep1().contains(ServerRegistry::blender().version));
    EXPECT_TRUE(en.bridgeSketchupStep3().contains(QStringLiteral("9877")));
    EXPECT_TRUE(en.bridgeSketchupUnreachable().contains(QStringLiteral("(Port 9877)")));
}

TEST(AppStringsTest, ForLocaleAndSupportedLocales)
{
    struct Case { QLocale locale; const char *code; };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Austria), "de"},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "tr"},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "en"},
        {QLocale::c(), "en"},
        {QLocale(QStringLiteral("iw")), "en"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(AppStrings::forLocale(c.locale).languageCode(), QString::fromLatin1(c.code));
    }

    QStringList names;
    for (const QLocale &locale : AppStrings::supportedLocales())
        names << QLocale::languageToCode(locale.language());
    EXPECT_EQ(names, AppStrings::languageCodes());
    EXPECT_EQ(names, (QStringList{"ar", "de", "en", "es", "et", "fi", "fr", "pl", "tr"}));
}

TEST(AppStringsTest, Capital)
{
    EXPECT_EQ(AppStrings::capital(QString()), QString());
    EXPECT_EQ(AppStrings::capital(QStringLiteral("write")), QStringLiteral("Write"));
    EXPECT_EQ(AppStrings::capital(QStringLiteral("wRITE")), QStringLiteral("WRITE"));
    EXPECT_EQ(AppStrings::capital(QStringLiteral("ölçü")), QStringLiteral("Ölçü"));
    EXPECT_EQ(AppStrings::capital(QStringLiteral("1st")), QStringLiteral("1st"));
}
