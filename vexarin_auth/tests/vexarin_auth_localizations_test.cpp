#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/session/vexarin_secure_storage_backend.h"

#include <QFile>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

VexarinAuthFailure failureOf(VexarinAuthFailureReason reason)
{
    VexarinAuthFailure failure;
    failure.reason = reason;
    return failure;
}

// The code a locale's texts come from: its own once its table is there, English until then.
QString servedCode(const QString &code)
{
    return QFile::exists(VexarinAuthLocalizations::tablePath(code)) ? code : QStringLiteral("en");
}

} // namespace

TEST(VexarinAuthLocalizationsTest, EnglishTableIsInTheResources)
{
    const auto english = VexarinTextTable::load(VexarinAuthLocalizations::tablePath(QStringLiteral("en")));
    ASSERT_TRUE(english) << "the English account texts are not linked into the library";
    EXPECT_EQ(english->keys(), VexarinAuthLocalizations::keys());
    EXPECT_EQ(VexarinAuthLocalizations::keys().size(), 117);
}

TEST(VexarinAuthLocalizationsTest, TableFallsBackToEnglishPerKey)
{
    const auto german = VexarinTextTable::fromJson(R"({"signIn": "Anmelden"})");
    ASSERT_TRUE(german);
    const VexarinAuthLocalizations texts(QStringLiteral("de"), german);
    EXPECT_EQ(texts.languageCode(), QStringLiteral("de"));
    EXPECT_EQ(texts.signIn(), QStringLiteral("Anmelden"));
    EXPECT_EQ(texts.email(), QStringLiteral("Email"));
    EXPECT_EQ(texts.or_(), QStringLiteral("or"));
}

TEST(VexarinAuthLocalizationsTest, UnknownLanguageIsEnglishAsAWhole)
{
    for (const char *code : {"pt", "", "xx", "EN"}) {
        SCOPED_TRACE(code);
        const VexarinAuthLocalizations texts(QString::fromLatin1(code));
        EXPECT_EQ(texts.languageCode(), QStringLiteral("en"));
        EXPECT_EQ(texts.signIn(), QStringLiteral("Sign in"));
    }
}

TEST(VexarinAuthLocalizationsTest, ForLocaleMatchesTheLanguageOnly)
{
    struct Case { QLocale locale; QString code; };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Austria), servedCode(QStringLiteral("de"))},
        {QLocale(QLocale::Arabic, QLocale::Egypt), servedCode(QStringLiteral("ar"))},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), QStringLiteral("en")},
        {QLocale(QStringLiteral("iw")), QStringLiteral("en")}, // Hebrew: no table
        {QLocale::c(), QStringLiteral("en")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(VexarinAuthLocalizations::forLocale(c.locale).languageCode(), c.code);
    }
}

TEST(VexarinAuthLocalizationsTest, PlaceholdersAreFilled)
{
    const VexarinAuthLocalizations en;
    EXPECT_EQ(en.passwordTooShort(8), QStringLiteral("Use at least 8 characters"));
    EXPECT_EQ(en.signInTitle(QStringLiteral("Lumaroq")), QStringLiteral("Sign in to Lumaroq"));
    EXPECT_EQ(en.twoFactorSentTo(QStringLiteral("+49 ***12")), QStringLiteral("We sent a code to +49 ***12."));
    EXPECT_EQ(en.resendEmailCodeIn(42), QStringLiteral("Resend code in 42 s"));
    // A value is put in as it is: nothing in it is taken for markup or escaped.
    EXPECT_EQ(en.verifyCodeBodyTo(QStringLiteral("<b>{n}</b>")),
              QStringLiteral("Enter the 6-digit code we emailed to <b>{n}</b> to confirm your email address."));
}

TEST(VexarinAuthLocalizationsTest, ErrorTextTakesTheElevenTexts)
{
    const VexarinErrorText text = VexarinAuthLocalizations().errorText();
    const VexarinErrorText english = VexarinErrorText::english();
    EXPECT_EQ(text.offline, english.offline);
    EXPECT_EQ(text.timeout, english.timeout);
    EXPECT_EQ(text.unauthorized, english.unauthorized);
    EXPECT_EQ(text.forbidden, english.forbidden);
    EXPECT_EQ(text.notFound, english.notFound);
    EXPECT_EQ(text.conflict, english.conflict);
    EXPECT_EQ(text.validation, english.validation);
    EXPECT_EQ(text.throttled, english.throttled);
    EXPECT_EQ(text.upgradeRequired, english.upgradeRequired);
    EXPECT_EQ(text.server, english.server);
    EXPECT_EQ(text.unknown, english.unknown);

    // A translated table words service failures in its language.
    const auto german = VexarinTextTable::fromJson(R"({"errOffline": "Keine Verbindung."})");
    EXPECT_EQ(VexarinAuthLocalizations(QStringLiteral("de"), german).errorText().offline, QStringLiteral("Keine Verbindung."));
}

TEST(VexarinAuthLocalizationsTest, FailureWordingByReason)
{
    using R = VexarinAuthFailureReason;
    const VexarinAuthLocalizations en;
    struct Case { const char *why; VexarinAuthFailure failure; std::optional<QString> text; };
    auto with = [](R reason, auto change) {
        VexarinAuthFailure f = failureOf(reason);
        change(f);
        return f;
    };
    const QString longMessage(301, QLatin1Char('m'));
    const QString fitting(300, QLatin1Char('m'));
    const Case cases[] = {
        {"wrong password", failureOf(R::invalidCredentials), QStringLiteral("Email or password is incorrect.")},
        {"throttled with a wait", with(R::throttled, [](auto &f) { f.retryAfter = std::chrono::seconds(90); }),
         QStringLiteral("Too many attempts. Try again in 90 seconds.")},
        {"throttled without", failureOf(R::throttled), QStringLiteral("Too many attempts. Please wait a moment and try again.")},
        {"no attempts left", with(R::invalidCode, [](auto &f) { f.attemptsLeft = 0; }),
         QStringLiteral("The code is incorrect. Attempts left: 0.")},
        {"wrong code without a count", failureOf(R::invalidCode), QStringLiteral("The code is incorrect.")},
        {"link required, message of 301", with(R::linkRequired, [&](auto &f) { f.message = longMessage; }),
         QStringLiteral("Link this app to your Vexarin account first.")},
        {"link required, message of 300", with(R::linkRequired, [&](auto &f) { f.message = fitting; }), fitting},
        {"link required, empty message", with(R::linkRequired, [](auto &f) { f.message = QString(); }),
         QStringLiteral("Link this app to your Vexarin account first.")},
        {"weak password: the field error wins over the message",
         with(R::weakPassword, [&](auto &f) {
             f.message = QStringLiteral("Too weak.");
             f.fieldErrors = {{QStringLiteral("email"), {QStringLiteral("taken")}},
                              {QStringLiteral("password"), {QStringLiteral("Needs a digit."), QStringLiteral("Longer.")}}};
         }),
         QStringLiteral("Needs a digit.")},
        {"weak password: a long field error is still shown", with(R::weakPassword, [&](auto &f) {
             f.fieldErrors = {{QStringLiteral("password"), {longMessage}}};
         }),
         longMessage},
        {"weak password: the message", with(R::weakPassword, [](auto &f) { f.message = QStringLiteral("Too weak."); }),
         QStringLiteral("Too weak.")},
        {"weak password: neither", with(R::weakPassword, [&](auto &f) { f.message = longMessage; }),
         QStringLiteral("Please choose a stronger password.")},
        {"reset in another app", with(R::resetOtherApp, [](auto &f) { f.message = QStringLiteral("Use Orbit."); }),
         QStringLiteral("Use Orbit.")},
        {"invite only", failureOf(R::inviteOnly), QStringLiteral("Lumaroq is invite-only. Ask your administrator for an invitation.")},
        {"cancelled", failureOf(R::cancelled), std::nullopt},
        {"validation", failureOf(R::validation), QStringLiteral("Please check the highlighted fields.")},
        {"upgrade", failureOf(R::upgradeRequired), QStringLiteral("This version of the app is no longer supported. Please update.")},
        {"social", failureOf(R::socialUnavailable), QStringLiteral("This sign-in option is not available on this device.")},
        {"unknown without a cause", failureOf(R::unknown), QStringLiteral("Something went wrong. Please try again.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(en.failure(c.failure, QStringLiteral("Lumaroq")), c.text);
    }
}

TEST(VexarinAuthLocalizationsTest, UnknownFailureIsWordedByItsCause)
{
    VexarinApiException offline;
    offline.failure = VexarinApiFailure::offline;
    VexarinAuthFailure failure = failureOf(VexarinAuthFailureReason::unknown);
    failure.cause = std::make_exception_ptr(offline);
    EXPECT_EQ(VexarinAuthLocalizations().failure(failure), QStringLiteral("Could not reach the server. Check your connection."));

    // A sign-in that no keyring could keep says so, in every language.
    failure.cause = std::make_exception_ptr(VexarinSecureStorageError("secure storage: writing failed (7)"));
    const QString english = VexarinAuthLocalizations().failure(failure).value_or(QString());
    EXPECT_TRUE(english.contains(QStringLiteral("keyring"))) << english.toStdString();
    for (const char *language : {"ar", "de", "es", "et", "fi", "fr", "pl", "tr"}) {
        SCOPED_TRACE(language);
        const QString text = VexarinAuthLocalizations::forLocale(QLocale(QString::fromLatin1(language))).failure(failure).value_or(QString());
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NE(text, english) << "translated";
        EXPECT_TRUE(text.contains(QStringLiteral("Secret Service")));
    }
}

TEST(VexarinTextTableTest, LookupAndFill)
{
    const auto english = VexarinTextTable::fromJson(R"({"a": "A {x} and {y}", "b": "B"})");
    const auto other = VexarinTextTable::fromJson(R"({"b": "Bee"})");
    struct Case { const char *why; QString key; VexarinTextArgs args; QString text; };
    const Case cases[] = {
        {"the language's own text", "b", {}, "Bee"},
        {"missing there: English", "a", {}, "A {x} and {y}"},
        {"missing everywhere: the key", "nowhere", {}, "nowhere"},
        {"arguments in order", "a", {{"x", "1"}, {"y", "2"}}, "A 1 and 2"},
        {"a value holding a later placeholder gets it filled", "a", {{"x", "{y}"}, {"y", "2"}}, "A 2 and 2"},
        {"an earlier placeholder in a later value stays", "a", {{"y", "{x}"}, {"x", "1"}}, "A 1 and 1"},
        {"an argument the text lacks changes nothing", "b", {{"z", "9"}}, "Bee"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(VexarinTextTable::lookup(other.get(), english.get(), c.key, c.args), c.text);
    }
    EXPECT_EQ(VexarinTextTable::lookup(nullptr, nullptr, QStringLiteral("k")), QStringLiteral("k"));
}

TEST(VexarinTextTableTest, OnlyObjectsOfTextsAreTables)
{
    for (const char *json : {"[]", "{\"a\": 1}", "{\"a\": null}", "not json", ""}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(VexarinTextTable::fromJson(json));
    }
    const auto table = VexarinTextTable::fromJson(R"({"z": "1", "a": "2", "m": "3"})");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->keys(), (QStringList{"z", "a", "m"}));
    EXPECT_FALSE(VexarinTextTable::load(QStringLiteral(":/no/such/table.json")));
}

TEST(VexarinTextTableTest, Placeholders)
{
    EXPECT_EQ(VexarinTextTable::placeholders(QStringLiteral("{n} of {n} to {email}; {not one} {}")),
              (QStringList{"email", "n"}));
    EXPECT_TRUE(VexarinTextTable::placeholders(QStringLiteral("plain")).isEmpty());
}

TEST(VexarinTextTableTest, ConcurrentLoadsShareOneTable)
{
    const QString path = VexarinAuthLocalizations::tablePath(QStringLiteral("en"));
    std::vector<std::shared_ptr<const VexarinTextTable>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = VexarinTextTable::load(path); });
    for (auto &thread : threads)
        thread.join();
    ASSERT_TRUE(seen.front());
    for (const auto &table : seen)
        EXPECT_EQ(table.get(), seen.front().get());
}
