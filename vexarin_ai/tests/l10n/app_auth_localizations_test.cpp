#include "vexarin_ai/l10n/app_auth_localizations.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/l10n/terms_changed_localizations.h"
#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_kit/api/vexarin_api_exception.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

using R = VexarinAuthFailureReason;

VexarinApiException serviceFailure(int status, const char *body)
{
    VexarinApiException e;
    e.failure = VexarinApiFailure::http;
    e.statusCode = status;
    e.body = Json::parse(body);
    return e;
}

VexarinAuthFailure failure(const char *status, R reason = R::unknown, std::optional<int> http = std::nullopt,
                           std::optional<VexarinApiException> cause = std::nullopt)
{
    VexarinAuthFailure f;
    if (status)
        f.status = QString::fromLatin1(status);
    f.reason = reason;
    f.statusCode = http;
    if (cause)
        f.cause = std::make_exception_ptr(*cause);
    return f;
}

} // namespace

TEST(AppAuthLocalizationsTest, ProductFailuresHaveTheProgramsWording)
{
    const AppAuthLocalizations texts;
    const AppStrings &s = texts.strings();
    const VexarinAuthLocalizations library;
    const QString throttled = library.errThrottled();
    const QString inactive = library.errInactive();
    auto wait = [&](int n) { return QStringLiteral("Too many attempts. Try again in %1 seconds.").arg(n); };

    struct Case { const char *why; VexarinAuthFailure failure; std::optional<QString> text; };
    const Case cases[] = {
        {"invite only", failure("invite_only", R::inviteOnly, 403), s.authInviteOnly()},
        {"registration closed", failure("registration_closed", R::unknown, 403), s.authRegistrationClosed()},
        {"denied, reason in data", failure("denied", R::unknown, 403, serviceFailure(403, R"({"data": {"reason": "two_factor"}})")),
         s.authTwoFactor()},
        {"denied, reason at the top without data", failure("denied", R::unknown, 403, serviceFailure(403, R"({"reason": "not_allowed"})")),
         s.authNotAllowed()},
        {"denied, top-level reason ignored beside a data map",
         failure("denied", R::unknown, 403, serviceFailure(403, R"({"reason": "two_factor", "data": {}})")),
         VexarinErrorText::english().forbidden},
        {"denied, commerce off", failure("denied", R::unknown, 403, serviceFailure(403, R"({"data": {"reason": "commerce_off"}})")),
         s.authCommerceOff()},
        {"denied, inactive is the library's inactive text",
         failure("denied", R::unknown, 403, serviceFailure(403, R"({"data": {"reason": "inactive"}})")), inactive},
        {"denied, a reason that is not a text", failure("denied", R::invalidCredentials, 403, serviceFailure(403, R"({"reason": 7})")),
         library.errInvalidCredentials()},
        {"rate limited, no wait anywhere", failure("rate_limited", R::unknown, 400), throttled},
        {"throttled word, wait from the exception",
         failure("throttled", R::unknown, 429, [] { auto e = serviceFailure(429, "{}"); e.retryAfter = std::chrono::seconds(12); return e; }()),
         wait(12)},
        {"429 with a whole number in data", failure("oops", R::unknown, 429, serviceFailure(429, R"({"data": {"retry_after": 30}})")),
         wait(30)},
        {"429 with a text in data is not used", failure(nullptr, R::unknown, 429, serviceFailure(429, R"({"data": {"retry_after": "30"}, "error": {"retry_after": 5}})")),
         throttled},
        {"429 under error when data has none", failure(nullptr, R::unknown, 429, serviceFailure(429, R"({"data": {}, "error": {"retry_after": 5}})")),
         wait(5)},
        {"429 only on the cause", failure("nope", R::unknown, std::nullopt, serviceFailure(429, R"({"error": {"retry_after": 8}})")),
         wait(8)},
        {"429 with a negative wait", failure(nullptr, R::unknown, 429, serviceFailure(429, R"({"error": {"retry_after": -3}})")),
         throttled},
        {"429 with a fraction", failure(nullptr, R::unknown, 429, serviceFailure(429, R"({"error": {"retry_after": 2.5}})")),
         throttled},
        {"anything else is the library's", failure("invalid_credentials", R::invalidCredentials, 401), library.errInvalidCredentials()},
        {"a cancelled attempt has no text", failure("cancelled", R::cancelled), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(texts.failure(c.failure, QStringLiteral("Lumaroq")), c.text);
    }
}

TEST(AppAuthLocalizationsTest, OwnRetryAfterWins)
{
    VexarinAuthFailure f = failure("rate_limited", R::unknown, 429, serviceFailure(429, R"({"data": {"retry_after": 30}})"));
    f.retryAfter = std::chrono::seconds(4);
    const VexarinAuthFailure throttled = AppAuthLocalizations::throttledFrom(f);
    EXPECT_EQ(throttled.reason, R::throttled);
    EXPECT_EQ(throttled.status, QStringLiteral("rate_limited"));
    EXPECT_EQ(throttled.statusCode, 429);
    EXPECT_EQ(throttled.retryAfter, std::chrono::seconds(4));
    EXPECT_TRUE(throttled.fieldErrors.isEmpty());
    EXPECT_EQ(AppAuthLocalizations().failure(f), QStringLiteral("Too many attempts. Try again in 4 seconds."));
}

TEST(AppAuthLocalizationsTest, LanguageOfBothHalves)
{
    const AppAuthLocalizations outside = AppAuthLocalizations::forLocale(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(outside.languageCode(), QStringLiteral("en"));
    EXPECT_EQ(outside.strings().languageCode(), QStringLiteral("en"));
    EXPECT_EQ(outside.signIn(), QStringLiteral("Sign in"));

    const AppLocalizations german = AppLocalizations::forLocale(QLocale(QLocale::German, QLocale::Switzerland));
    EXPECT_EQ(german.strings.languageCode(), QStringLiteral("de"));
    ASSERT_TRUE(german.auth);
    const auto *app = dynamic_cast<const AppAuthLocalizations *>(german.auth.get());
    ASSERT_TRUE(app) << "the account texts must carry the program's failure wording";
    EXPECT_EQ(app->strings().languageCode(), QStringLiteral("de"));
}

TEST(AppAuthLocalizationsTest, TermsChangedReplacesTitleAndBodyOnly)
{
    const AppStrings strings;
    const TermsChangedLocalizations changed(QStringLiteral("en"), strings);
    const VexarinAuthLocalizations &asLibrary = changed;
    EXPECT_EQ(asLibrary.termsTitle(QStringLiteral("Lumaroq")), strings.termsChangedTitle());
    EXPECT_EQ(asLibrary.termsBody(QStringLiteral("Lumaroq")), strings.termsChangedBody());
    EXPECT_FALSE(asLibrary.termsTitle(QStringLiteral("X")).contains(QStringLiteral("{product}")));
    EXPECT_EQ(asLibrary.signIn(), VexarinAuthLocalizations().signIn());
    // Still the program's failure wording.
    EXPECT_EQ(asLibrary.failure(failure("invite_only")), strings.authInviteOnly());

    const AppAuthLocalizations plain;
    EXPECT_EQ(plain.termsTitle(QStringLiteral("Lumaroq")), QStringLiteral("First time using Lumaroq"));
}
