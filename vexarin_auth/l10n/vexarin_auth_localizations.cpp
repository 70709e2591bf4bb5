#include "vexarin_auth/l10n/vexarin_auth_localizations.h"

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_kit/session/vexarin_secure_storage_backend.h"

namespace {

const QString english = QStringLiteral("en");

std::shared_ptr<const VexarinTextTable> tableOf(const QString &languageCode)
{
    if (!VexarinAuthLocalizations::languageCodes().contains(languageCode))
        return nullptr;
    return VexarinTextTable::load(VexarinAuthLocalizations::tablePath(languageCode));
}

VexarinTextArgs count(qint64 n)
{
    return {{QStringLiteral("n"), QString::number(n)}};
}

// A service message is shown only when it says something and is short enough for a banner.
std::optional<QString> serverMessage(const VexarinAuthFailure &failure)
{
    if (failure.message && !failure.message->isEmpty()
        && failure.message->size() <= VexarinAuthLocalizations::maxServerMessage)
        return failure.message;
    return std::nullopt;
}

} // namespace

VexarinAuthLocalizations::VexarinAuthLocalizations(const QString &languageCode)
    : VexarinAuthLocalizations(languageCode, tableOf(languageCode))
{
}

VexarinAuthLocalizations::VexarinAuthLocalizations(const QString &languageCode,
                                                   std::shared_ptr<const VexarinTextTable> table)
    : m_languageCode(table ? languageCode : english)
    , m_table(std::move(table))
    , m_english(tableOf(english))
{
}

VexarinAuthLocalizations VexarinAuthLocalizations::forLocale(const QLocale &locale)
{
    const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    return VexarinAuthLocalizations(languageCodes().contains(code) ? code : english);
}

const QStringList &VexarinAuthLocalizations::languageCodes()
{
    static const QStringList codes{
        QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("et"),
        QStringLiteral("fi"), QStringLiteral("fr"), QStringLiteral("pl"), QStringLiteral("tr"),
    };
    return codes;
}

const QStringList &VexarinAuthLocalizations::keys()
{
#define VEXARIN_AUTH_KEY(method, key) QStringLiteral(key),
    static const QStringList all{VEXARIN_AUTH_TEXT_KEYS(VEXARIN_AUTH_KEY, VEXARIN_AUTH_KEY)};
#undef VEXARIN_AUTH_KEY
    return all;
}

QString VexarinAuthLocalizations::tablePath(const QString &languageCode)
{
    return QStringLiteral(":/vexarin_auth/l10n/tables/%1.json").arg(languageCode);
}

QString VexarinAuthLocalizations::t(const QString &key, const VexarinTextArgs &args) const
{
    return VexarinTextTable::lookup(m_table.get(), m_english.get(), key, args);
}

QString VexarinAuthLocalizations::signInTitle(const QString &product) const
{
    return t(QStringLiteral("signInTitle"), {{QStringLiteral("product"), product}});
}

QString VexarinAuthLocalizations::registerSubtitle(const QString &product) const
{
    return t(QStringLiteral("registerSubtitle"), {{QStringLiteral("product"), product}});
}

QString VexarinAuthLocalizations::termsTitle(const QString &product) const
{
    return t(QStringLiteral("termsTitle"), {{QStringLiteral("product"), product}});
}

QString VexarinAuthLocalizations::termsBody(const QString &product) const
{
    return t(QStringLiteral("termsBody"), {{QStringLiteral("product"), product}});
}

QString VexarinAuthLocalizations::deleteBody(const QString &product) const
{
    return t(QStringLiteral("deleteBody"), {{QStringLiteral("product"), product}});
}

QString VexarinAuthLocalizations::verifyEmailBodyTo(const QString &email) const
{
    return t(QStringLiteral("verifyEmailBodyTo"), {{QStringLiteral("email"), email}});
}

QString VexarinAuthLocalizations::verifyCodeBodyTo(const QString &email) const
{
    return t(QStringLiteral("verifyCodeBodyTo"), {{QStringLiteral("email"), email}});
}

QString VexarinAuthLocalizations::twoFactorSentTo(const QString &destination) const
{
    return t(QStringLiteral("twoFactorSentTo"), {{QStringLiteral("destination"), destination}});
}

QString VexarinAuthLocalizations::resendVerificationIn(qint64 n) const
{
    return t(QStringLiteral("resendVerificationIn"), count(n));
}

QString VexarinAuthLocalizations::resendEmailCodeIn(qint64 n) const
{
    return t(QStringLiteral("resendEmailCodeIn"), count(n));
}

QString VexarinAuthLocalizations::passwordTooShort(qint64 n) const
{
    return t(QStringLiteral("passwordTooShort"), count(n));
}

VexarinErrorText VexarinAuthLocalizations::errorText() const
{
    return {
        .offline = errOffline(),
        .timeout = errTimeout(),
        .unauthorized = errUnauthorized(),
        .forbidden = errForbidden(),
        .notFound = errNotFound(),
        .conflict = errConflict(),
        .validation = errValidation(),
        .throttled = errThrottled(),
        .upgradeRequired = errUpgrade(),
        .server = errServer(),
        .unknown = errUnknown(),
    };
}

std::optional<QString> VexarinAuthLocalizations::failure(const VexarinAuthFailure &failure, const QString &product) const
{
    using R = VexarinAuthFailureReason;
    switch (failure.reason) {
    case R::invalidCredentials:
        return errInvalidCredentials();
    case R::throttled:
        if (failure.retryAfter)
            return t(QStringLiteral("errThrottledSeconds"), count(failure.retryAfter->count()));
        return errThrottled();
    case R::inactive:
        return errInactive();
    case R::unverified:
        return errUnverified();
    case R::linkRequired:
        return serverMessage(failure).value_or(errLinkRequired());
    case R::linkConflict:
        return errLinkConflict();
    case R::exists:
        return errExists();
    case R::weakPassword:
        if (auto fieldText = failure.fieldError(QStringLiteral("password")))
            return fieldText;
        return serverMessage(failure).value_or(errWeakPassword());
    case R::inviteOnly:
        return t(QStringLiteral("errInviteOnly"), {{QStringLiteral("product"), product}});
    case R::expired:
        return errExpired();
    case R::invalidCode:
        if (failure.attemptsLeft)
            return t(QStringLiteral("errInvalidCodeLeft"), count(*failure.attemptsLeft));
        return errInvalidCode();
    case R::codeExpired:
        return errCodeExpired();
    case R::unavailable:
        return errUnavailable();
    case R::resetOtherApp:
        return serverMessage(failure).value_or(errResetOtherApp());
    case R::validation:
        return errValidation();
    case R::offline:
        return errOffline();
    case R::timeout:
        return errTimeout();
    case R::server:
        return errServer();
    case R::upgradeRequired:
        return errUpgrade();
    case R::cancelled:
        return std::nullopt;
    case R::socialUnavailable:
        return errSocialUnavailable();
    case R::unknown:
        break;
    }
    if (failure.cause) {
        // The sign-in is kept only in the keyring; where none answers, saying so is what helps.
        try {
            std::rethrow_exception(failure.cause);
        } catch (const VexarinSecureStorageError &) {
            return errSecureStore();
        } catch (...) {
        }
        return errorText().of(failure.cause);
    }
    return errUnknown();
}
