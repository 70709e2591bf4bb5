#pragma once

#include "vexarin_ai/l10n/app_string_keys.h"
#include "vexarin_auth/l10n/vexarin_text_table.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lumaroq {

// Declared with the records (approval.h, task.h).
enum class ApprovalRisk;
enum class StepStatus;
enum class StopReason;

// The program's own texts in one language: looked up by key, with named placeholders filled.
// Cheap to copy; the tables are shared.
class AppStrings {
public:
    // The texts of that language; the English table when there is none for the code.
    explicit AppStrings(const QString &languageCode = QStringLiteral("en"));
    // Texts from tables of one's own.
    AppStrings(const QString &languageCode, std::shared_ptr<const VexarinTextTable> table,
               std::shared_ptr<const VexarinTextTable> english);

    // The locale's canonical language code (iw reads as he) when a table exists for it, else English.
    static AppStrings forLocale(const QLocale &locale);
    // ar de en es et fi fr pl tr, in this order, without country or script.
    static const QList<QLocale> &supportedLocales();
    static const QStringList &languageCodes();
    // Every key, in the tables' order.
    static const QStringList &keys();
    // ":/vexarin_ai/l10n/tables/<code>.json"
    static QString tablePath(const QString &languageCode);

    // The code it was made for.
    const QString &languageCode() const { return m_languageCode; }
    // The direction its texts read in: right to left for Arabic (a language without a table reads English).
    Qt::LayoutDirection direction() const { return m_direction; }

    // The text of the key (this language, else English, else the key itself) with each argument,
    // in the order given, replacing every "{name}". Placeholders without an argument stay.
    QString t(const QString &key, const VexarinTextArgs &args = {}) const;

#define LUMAROQ_APP_PLAIN_GETTER(method, key) QString method() const { return t(QStringLiteral(key)); }
#define LUMAROQ_APP_NO_GETTER(method, key)
    LUMAROQ_APP_STRING_KEYS(LUMAROQ_APP_PLAIN_GETTER, LUMAROQ_APP_NO_GETTER)
#undef LUMAROQ_APP_PLAIN_GETTER
#undef LUMAROQ_APP_NO_GETTER

    // Texts with placeholders.
    QString removeAttachment(const QString &name) const;
    // A control's text with what it acts on, as a reader hears a button of a row ("Connect Google Drive").
    QString namedAction(const QString &action, const QString &name) const;
    QString receiptTier(const QString &tier) const;
    QString receiptSaved(double percent) const; // rounded to a whole number
    QString receiptPrice(const QString &api, const QString &amount) const;
    QString receiptFreeAllowance(const QString &amount) const;
    QString approvalExpires(const QString &time) const;
    QString disconnectConfirm(const QString &name) const;
    QString recipeRuns(qint64 n) const;
    QString lastRun(const QString &date) const;
    QString connectResultConnected(const QString &name) const;
    QString connectResultDenied(const QString &name) const;
    QString connectResultFailed(const QString &name) const;
    QString welcomeBalance(const QString &amount) const;
    QString modelPrice(const QString &in, const QString &out) const;
    QString planOther(const QString &code) const;
    QString planPeriodEnd(const QString &date) const;
    QString bridgePairedAs(const QString &name) const;
    QString bridgeBlenderBody(const QString &version) const;
    QString bridgeRhinoBody(const QString &version) const;
    QString bridgeSketchupBody(const QString &version) const;
    QString bridgeServerRunning(qint64 n) const;
    QString bridgeServerFailed(const QString &error) const;
    QString bridgeAppReachable(const QString &app) const;
    QString bridgeAllowCodeTools(const QStringList &tools) const; // joined with ", "
    QString updateUpToDate(const QString &version) const;
    QString updateDownloading(const QString &version) const;
    QString updateReady(const QString &version) const;
    QString quickAskShortcutBody(const QString &shortcut) const;
    QString quickAskShortcutFailed(const QString &shortcut, const QString &error) const;
    QString notifyApprovalNeeded(const QString &tool) const;
    QString workingElapsed(const QString &time) const;
    QString workedFor(const QString &time) const;
    QString showAllLines(qint64 count) const;
    QString sourcesMore(qint64 n) const;

    // Filled with the server registry's constants: the Blender add-on's version, SketchUp's port.
    QString bridgeStep1() const;
    QString bridgeSketchupStep3() const;
    QString bridgeSketchupUnreachable() const;

    // Choosers: a key picked from a value.
    QString freeLimit(const std::optional<QString> &scope) const;
    QString planName(const QString &code) const;
    std::optional<QString> planStatus(const std::optional<QString> &status) const; // none: show nothing
    QString receiptSteps(qint64 n) const;
    QString stopReason(StopReason reason) const;
    QString stepStatus(StepStatus status) const;
    QString risk(ApprovalRisk risk) const;
    QString taskStatus(const QString &status) const;
    QString suggestGroup(const QString &groupId) const;
    QString suggestTask(const QString &groupId, int n) const;

    // The first character upper-cased, the rest kept.
    static QString capital(const QString &text);

private:
    // t() with every argument kept in its own direction.
    QString filled(const QString &key, VexarinTextArgs args) const;

    QString m_languageCode;
    std::shared_ptr<const VexarinTextTable> m_table;
    std::shared_ptr<const VexarinTextTable> m_english;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};

} // namespace lumaroq
