#include "vexarin_ai/l10n/app_auth_localizations.h"

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_kit/api/vexarin_api_exception.h"

#include <climits>

namespace lumaroq {

namespace {

// A copy: whether rethrowing hands back the stored object itself is up to the implementation.
std::optional<VexarinApiException> serviceExceptionOf(const VexarinAuthFailure &failure)
{
    if (!failure.cause)
        return std::nullopt;
    try {
        std::rethrow_exception(failure.cause);
    } catch (const VexarinApiException &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// The service's own waiting time in its body: under "data", else under "error"; only a whole,
// non-negative number of seconds counts.
std::optional<std::chrono::seconds> bodyRetryAfter(const Json &body)
{
    if (!body.is_object())
        return std::nullopt;
    const Json *value = nullptr;
    const Json &data = json::member(body, "data");
    if (data.is_object() && !json::member(data, "retry_after").is_null()) {
        value = &json::member(data, "retry_after");
    } else {
        const Json &error = json::member(body, "error");
        if (error.is_object())
            value = &json::member(error, "retry_after");
    }
    if (!value || !value->is_number_integer())
        return std::nullopt;
    if (value->is_number_unsigned())
        return std::chrono::seconds(static_cast<qint64>(std::min<quint64>(value->get<quint64>(), quint64(LLONG_MAX))));
    const qint64 seconds = value->get<qint64>();
    if (seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

bool isThrottledStatus(const VexarinAuthFailure &failure)
{
    if (failure.statusCode == 429)
        return true;
    const auto cause = serviceExceptionOf(failure);
    return cause && cause->statusCode == 429;
}

} // namespace

AppAuthLocalizations::AppAuthLocalizations(const QString &languageCode)
    : VexarinAuthLocalizations(languageCode)
    , m_strings(languageCode)
{
}

AppAuthLocalizations::AppAuthLocalizations(VexarinAuthLocalizations texts, AppStrings strings)
    : VexarinAuthLocalizations(std::move(texts))
    , m_strings(std::move(strings))
{
}

AppAuthLocalizations AppAuthLocalizations::forLocale(const QLocale &locale)
{
    const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    return AppAuthLocalizations(AppStrings::languageCodes().contains(code) ? code : QStringLiteral("en"));
}

std::optional<QString> AppAuthLocalizations::failure(const VexarinAuthFailure &failure, const QString &product) const
{
    const QString status = failure.status.value_or(QString());
    if (status == QStringLiteral("invite_only"))
        return m_strings.authInviteOnly();
    if (status == QStringLiteral("registration_closed"))
        return m_strings.authRegistrationClosed();
    if (status == QStringLiteral("rate_limited") || status == QStringLiteral("throttled"))
        return VexarinAuthLocalizations::failure(throttledFrom(failure), product);
    if (status == QStringLiteral("denied")) {
        const std::optional<QString> reason = denialReason(failure);
        if (reason == QStringLiteral("two_factor"))
            return m_strings.authTwoFactor();
        if (reason == QStringLiteral("not_allowed"))
            return m_strings.authNotAllowed();
        if (reason == QStringLiteral("commerce_off"))
            return m_strings.authCommerceOff();
        if (reason == QStringLiteral("inactive")) {
            VexarinAuthFailure inactive;
            inactive.status = QStringLiteral("inactive");
            inactive.reason = VexarinAuthFailureReason::inactive;
            inactive.statusCode = failure.statusCode;
            inactive.cause = failure.cause;
            return VexarinAuthLocalizations::failure(inactive, product);
        }
    }
    if (isThrottledStatus(failure))
        return VexarinAuthLocalizations::failure(throttledFrom(failure), product);
    return VexarinAuthLocalizations::failure(failure, product);
}

VexarinAuthFailure AppAuthLocalizations::throttledFrom(const VexarinAuthFailure &failure)
{
    VexarinAuthFailure throttled;
    throttled.status = failure.status;
    throttled.reason = VexarinAuthFailureReason::throttled;
    throttled.statusCode = failure.statusCode;
    throttled.cause = failure.cause;
    throttled.retryAfter = failure.retryAfter;
    if (!throttled.retryAfter) {
        if (const auto cause = serviceExceptionOf(failure)) {
            throttled.retryAfter = cause->retryAfter ? cause->retryAfter : bodyRetryAfter(cause->body);
        }
    }
    return throttled;
}

std::optional<QString> AppAuthLocalizations::denialReason(const VexarinAuthFailure &failure)
{
    const auto cause = serviceExceptionOf(failure);
    if (!cause || !cause->body.is_object())
        return std::nullopt;
    const Json &data = json::member(cause->body, "data");
    const Json &reason = json::member(data.is_object() ? data : cause->body, "reason");
    if (!reason.is_string())
        return std::nullopt;
    return json::qs(reason.get<std::string>());
}

} // namespace lumaroq
