#include "vexarin_ai/l10n/app_strings.h"

#include "vexarin_ai/api/records/approval.h"
#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/bridge/mcp/server_registry.h"

#include <cmath>

namespace lumaroq {

namespace {

const QString english = QStringLiteral("en");

std::shared_ptr<const VexarinTextTable> tableOf(const QString &languageCode)
{
    if (!AppStrings::languageCodes().contains(languageCode))
        return nullptr;
    return VexarinTextTable::load(AppStrings::tablePath(languageCode));
}

VexarinTextArgs one(const char *name, const QString &value)
{
    return {{QString::fromLatin1(name), value}};
}

VexarinTextArgs one(const char *name, qint64 value)
{
    return one(name, QString::number(value));
}

} // namespace

AppStrings::AppStrings(const QString &languageCode)
    : AppStrings(languageCode, tableOf(languageCode), tableOf(english))
{
}

AppStrings::AppStrings(const QString &languageCode, std::shared_ptr<const VexarinTextTable> table,
                       std::shared_ptr<const VexarinTextTable> english)
    : m_languageCode(languageCode)
    , m_table(table ? std::move(table) : english)
    , m_english(std::move(english))
    // m_table is the language's own table unless it fell back to English.
    , m_direction(m_table && m_table != m_english ? languageDirection(languageCode) : Qt::LeftToRight)
{
}

AppStrings AppStrings::forLocale(const QLocale &locale)
{
    const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    return AppStrings(languageCodes().contains(code) ? code : english);
}

const QList<QLocale> &AppStrings::supportedLocales()
{
    static const QList<QLocale> locales = [] {
        QList<QLocale> all;
        for (const QString &code : languageCodes())
            all.append(QLocale(QLocale::codeToLanguage(code, QLocale::ISO639Part1)));
        return all;
    }();
    return locales;
}

const QStringList &AppStrings::languageCodes()
{
    static const QStringList codes{
        QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("et"),
        QStringLiteral("fi"), QStringLiteral("fr"), QStringLiteral("pl"), QStringLiteral("tr"),
    };
    return codes;
}

const QStringList &AppStrings::keys()
{
#define LUMAROQ_APP_KEY(method, key) QStringLiteral(key),
    static const QStringList all{LUMAROQ_APP_STRING_KEYS(LUMAROQ_APP_KEY, LUMAROQ_APP_KEY)};
#undef LUMAROQ_APP_KEY
    return all;
}

QString AppStrings::tablePath(const QString &languageCode)
{
    return QStringLiteral(":/vexarin_ai/l10n/tables/%1.json").arg(languageCode);
}

QString AppStrings::t(const QString &key, const VexarinTextArgs &args) const
{
    return VexarinTextTable::lookup(m_table.get(), m_english.get(), key, args);
}

QString AppStrings::filled(const QString &key, VexarinTextArgs args) const
{
    // A name, an amount or a count inside a right-to-left sentence keeps its own direction, and the sentence's
    // punctuation stays the sentence's.
    for (auto &[name, value] : args)
        value = ownDirection(value, m_direction);
    return t(key, args);
}

QString AppStrings::removeAttachment(const QString &name) const { return filled(QStringLiteral("removeAttachment"), one("name", name)); }
QString AppStrings::namedAction(const QString &action, const QString &name) const
{
    // The action is a text of this language already; only the name may run the other way.
    return t(QStringLiteral("namedAction"),
             {{QStringLiteral("action"), action}, {QStringLiteral("name"), ownDirection(name, m_direction)}});
}

QString AppStrings::receiptTier(const QString &tier) const { return filled(QStringLiteral("receiptTier"), one("tier", tier)); }

QString AppStrings::receiptSaved(double percent) const
{
    const qint64 whole = std::isfinite(percent) ? std::llround(percent) : 0;
    return filled(QStringLiteral("receiptSaved"), one("pct", whole));
}

QString AppStrings::receiptPrice(const QString &api, const QString &amount) const
{
    return filled(QStringLiteral("receiptPrice"), {{QStringLiteral("api"), api}, {QStringLiteral("amount"), amount}});
}

QString AppStrings::receiptFreeAllowance(const QString &amount) const { return filled(QStringLiteral("receiptFreeAllowance"), one("amount", amount)); }
QString AppStrings::approvalExpires(const QString &time) const { return filled(QStringLiteral("approvalExpires"), one("time", time)); }
QString AppStrings::disconnectConfirm(const QString &name) const { return filled(QStringLiteral("disconnectConfirm"), one("name", name)); }
QString AppStrings::recipeRuns(qint64 n) const { return filled(QStringLiteral("recipeRuns"), one("n", n)); }
QString AppStrings::lastRun(const QString &date) const { return filled(QStringLiteral("lastRun"), one("date", date)); }
QString AppStrings::connectResultConnected(const QString &name) const { return filled(QStringLiteral("connectResultConnected"), one("name", name)); }
QString AppStrings::connectResultDenied(const QString &name) const { return filled(QStringLiteral("connectResultDenied"), one("name", name)); }
QString AppStrings::connectResultFailed(const QString &name) const { return filled(QStringLiteral("connectResultFailed"), one("name", name)); }
QString AppStrings::welcomeBalance(const QString &amount) const { return filled(QStringLiteral("welcomeBalance"), one("amount", amount)); }

QString AppStrings::modelPrice(const QString &in, const QString &out) const
{
    return filled(QStringLiteral("modelPrice"), {{QStringLiteral("in"), in}, {QStringLiteral("out"), out}});
}

QString AppStrings::planOther(const QString &code) const { return filled(QStringLiteral("planOther"), one("code", code)); }
QString AppStrings::planPeriodEnd(const QString &date) const { return filled(QStringLiteral("planPeriodEnd"), one("date", date)); }
QString AppStrings::bridgePairedAs(const QString &name) const { return filled(QStringLiteral("bridgePairedAs"), one("name", name)); }
QString AppStrings::bridgeBlenderBody(const QString &version) const { return filled(QStringLiteral("bridgeBlenderBody"), one("version", version)); }
QString AppStrings::bridgeRhinoBody(const QString &version) const { return filled(QStringLiteral("bridgeRhinoBody"), one("version", version)); }
QString AppStrings::bridgeSketchupBody(const QString &version) const { return filled(QStringLiteral("bridgeSketchupBody"), one("version", version)); }
QString AppStrings::bridgeServerRunning(qint64 n) const { return filled(QStringLiteral("bridgeServerRunning"), one("n", n)); }
QString AppStrings::bridgeServerFailed(const QString &error) const { return filled(QStringLiteral("bridgeServerFailed"), one("error", error)); }
QString AppStrings::bridgeAppReachable(const QString &app) const { return filled(QStringLiteral("bridgeAppReachable"), one("app", app)); }

QString AppStrings::bridgeAllowCodeTools(const QStringList &tools) const
{
    return filled(QStringLiteral("bridgeAllowCodeTools"), one("tools", tools.join(QStringLiteral(", "))));
}

QString AppStrings::updateUpToDate(const QString &version) const { return filled(QStringLiteral("updateUpToDate"), one("version", version)); }
QString AppStrings::updateDownloading(const QString &version) const { return filled(QStringLiteral("updateDownloading"), one("version", version)); }
QString AppStrings::updateReady(const QString &version) const { return filled(QStringLiteral("updateReady"), one("version", version)); }
QString AppStrings::quickAskShortcutBody(const QString &shortcut) const { return filled(QStringLiteral("quickAskShortcutBody"), one("shortcut", shortcut)); }

QString AppStrings::quickAskShortcutFailed(const QString &shortcut, const QString &error) const
{
    return filled(QStringLiteral("quickAskShortcutFailed"),
                  {{QStringLiteral("shortcut"), shortcut}, {QStringLiteral("error"), error}});
}

QString AppStrings::notifyApprovalNeeded(const QString &tool) const { return filled(QStringLiteral("notifyApprovalNeeded"), one("tool", tool)); }
QString AppStrings::workingElapsed(const QString &time) const { return filled(QStringLiteral("workingElapsed"), one("time", time)); }
QString AppStrings::workedFor(const QString &time) const { return filled(QStringLiteral("workedFor"), one("time", time)); }
QString AppStrings::showAllLines(qint64 count) const { return filled(QStringLiteral("showAllLines"), one("count", count)); }
QString AppStrings::sourcesMore(qint64 n) const { return filled(QStringLiteral("sourcesMore"), one("n", n)); }

QString AppStrings::bridgeStep1() const
{
    return filled(QStringLiteral("bridgeStep1"), one("version", ServerRegistry::blender().version));
}

QString AppStrings::bridgeSketchupStep3() const
{
    return filled(QStringLiteral("bridgeSketchupStep3"), one("port", qint64(ServerRegistry::sketchup().port)));
}

QString AppStrings::bridgeSketchupUnreachable() const
{
    return filled(QStringLiteral("bridgeSketchupUnreachable"), one("port", qint64(ServerRegistry::sketchup().port)));
}

QString AppStrings::freeLimit(const std::optional<QString> &scope) const
{
    if (scope == QStringLiteral("monthly"))
        return freeLimitMonthly();
    if (scope == QStringLiteral("stronger"))
        return freeLimitStronger();
    return freeLimitReached();
}

QString AppStrings::planName(const QString &code) const
{
    if (code == QStringLiteral("free"))
        return planFree();
    if (code == QStringLiteral("plus"))
        return planPlus();
    if (code == QStringLiteral("pro"))
        return planPro();
    return planOther(code);
}

std::optional<QString> AppStrings::planStatus(const std::optional<QString> &status) const
{
    if (!status || *status == QStringLiteral("active"))
        return std::nullopt;
    if (*status == QStringLiteral("past_due"))
        return planPastDue();
    if (*status == QStringLiteral("canceled"))
        return planCanceled();
    if (*status == QStringLiteral("incomplete"))
        return planIncomplete();
    return status;
}

QString AppStrings::receiptSteps(qint64 n) const
{
    if (n == 1)
        return receiptStep();
    return filled(QStringLiteral("receiptSteps"), one("n", n));
}

QString AppStrings::stopReason(StopReason reason) const
{
    switch (reason) {
    case StopReason::maxSteps:
        return stopMaxSteps();
    case StopReason::budget:
        return stopBudget();
    }
    return stopMaxSteps();
}

QString AppStrings::stepStatus(StepStatus status) const
{
    switch (status) {
    case StepStatus::ok:
        return stepOk();
    case StepStatus::error:
        return stepError();
    case StepStatus::pending:
        return stepPending();
    case StepStatus::invalid:
        return stepInvalid();
    case StepStatus::unknown:
        break;
    }
    return stepUnknown();
}

QString AppStrings::risk(ApprovalRisk risk) const
{
    return risk == ApprovalRisk::write ? riskWrite() : riskDestructive();
}

QString AppStrings::taskStatus(const QString &status) const
{
    static const QList<QPair<QString, QString>> keyOf{
        {QStringLiteral("reserved"), QStringLiteral("taskReserved")},
        {QStringLiteral("running"), QStringLiteral("taskRunning")},
        {QStringLiteral("awaiting_approval"), QStringLiteral("taskAwaitingApproval")},
        {QStringLiteral("awaiting_device"), QStringLiteral("taskAwaitingDevice")},
        {QStringLiteral("succeeded"), QStringLiteral("taskSucceeded")},
        {QStringLiteral("failed"), QStringLiteral("taskFailed")},
        {QStringLiteral("cancelled"), QStringLiteral("taskCancelled")},
    };
    for (const auto &[word, key] : keyOf) {
        if (word == status)
            return t(key);
    }
    return status;
}

QString AppStrings::suggestGroup(const QString &groupId) const
{
    return t(QStringLiteral("suggestGroup") + capital(groupId));
}

QString AppStrings::suggestTask(const QString &groupId, int n) const
{
    return t(QStringLiteral("suggest") + capital(groupId) + QString::number(n));
}

QString AppStrings::capital(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane is two code units; upper-case it whole.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

} // namespace lumaroq
