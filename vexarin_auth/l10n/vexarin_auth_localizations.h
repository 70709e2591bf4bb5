#pragma once

#include "vexarin_auth/l10n/vexarin_auth_text_keys.h"
#include "vexarin_auth/l10n/vexarin_text_table.h"
#include "vexarin_kit/api/vexarin_error_text.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct VexarinAuthFailure;

// The account library's texts in one language and the wording of account failures. Screens get
// the instance they use injected; the application passes its own subclass.
class VexarinAuthLocalizations {
public:
    // The table of that code, or the English table when there is none.
    explicit VexarinAuthLocalizations(const QString &languageCode = QStringLiteral("en"));
    // Texts from a table of one's own, with the English table behind it.
    VexarinAuthLocalizations(const QString &languageCode, std::shared_ptr<const VexarinTextTable> table);
    virtual ~VexarinAuthLocalizations() = default;

    VexarinAuthLocalizations(const VexarinAuthLocalizations &) = default;
    VexarinAuthLocalizations &operator=(const VexarinAuthLocalizations &) = default;

    // The canonical language code of the locale (deprecated codes mapped to current ones) when a
    // table exists for it, else English.
    static VexarinAuthLocalizations forLocale(const QLocale &locale);

    // ar de en es et fi fr pl tr
    static const QStringList &languageCodes();
    // Every key, in the tables' order.
    static const QStringList &keys();
    // ":/vexarin_auth/l10n/tables/<code>.json"
    static QString tablePath(const QString &languageCode);

    // One of the nine codes: the language whose table is read.
    const QString &languageCode() const { return m_languageCode; }

#define VEXARIN_AUTH_PLAIN_GETTER(method, key) QString method() const { return t(QStringLiteral(key)); }
#define VEXARIN_AUTH_NO_GETTER(method, key)
    VEXARIN_AUTH_TEXT_KEYS(VEXARIN_AUTH_PLAIN_GETTER, VEXARIN_AUTH_NO_GETTER)
#undef VEXARIN_AUTH_PLAIN_GETTER
#undef VEXARIN_AUTH_NO_GETTER

    QString signInTitle(const QString &product) const;
    QString registerSubtitle(const QString &product) const;
    virtual QString termsTitle(const QString &product) const;
    virtual QString termsBody(const QString &product) const;
    QString deleteBody(const QString &product) const;
    QString verifyEmailBodyTo(const QString &email) const;
    QString verifyCodeBodyTo(const QString &email) const;
    QString twoFactorSentTo(const QString &destination) const;
    QString resendVerificationIn(qint64 n) const;
    QString resendEmailCodeIn(qint64 n) const;
    QString passwordTooShort(qint64 n) const;

    // How screens of the whole program word a service failure.
    VexarinErrorText errorText() const;

    // The sentence for a failed account outcome; none for a cancelled attempt.
    virtual std::optional<QString> failure(const VexarinAuthFailure &failure, const QString &product = {}) const;

    // A service message longer than this is not shown; the key's own text is.
    static constexpr qsizetype maxServerMessage = 300;

private:
    QString t(const QString &key, const VexarinTextArgs &args = {}) const;

    QString m_languageCode;
    std::shared_ptr<const VexarinTextTable> m_table;
    std::shared_ptr<const VexarinTextTable> m_english;
};
