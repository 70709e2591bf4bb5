#include "vexarin_kit/session/vexarin_credential.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

VexarinCredential full()
{
    return {QStringLiteral("sa-token"), QStringLiteral("42"), QStringLiteral("sr-token"),
            QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 67), Qt::UTC)};
}

} // namespace

TEST(VexarinCredentialTest, WritesTheStoredForm)
{
    struct Case { const char *why; VexarinCredential credential; const char *json; };
    const Case cases[] = {
        {"every member, the expiry in UTC with milliseconds", full(),
         R"({"access_token":"sa-token","account_id":"42","refresh_token":"sr-token","expires_at":"2026-01-02T03:04:05.067Z"})"},
        {"only the token", {QStringLiteral("acc")}, R"({"access_token":"acc"})"},
        {"an expiry given in another zone is written in UTC",
         {QStringLiteral("acc"), std::nullopt, std::nullopt,
          QDateTime(QDate(2026, 1, 2), QTime(5, 4, 5), QTimeZone(2 * 3600))},
         R"({"access_token":"acc","expires_at":"2026-01-02T03:04:05.000Z"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.credential.toJson().dump(), c.json);
    }
}

TEST(VexarinCredentialTest, ReadsTheStoredFormStrictly)
{
    struct Case {
        const char *why;
        const char *json;
        bool readable;
        std::optional<QString> accountId = std::nullopt;
        bool hasExpiry = false;
    };
    const Case cases[] = {
        {"every member", R"({"access_token":"a","account_id":"7","refresh_token":"r","expires_at":"2026-01-02T03:04:05.067Z"})",
         true, QStringLiteral("7"), true},
        {"only the token", R"({"access_token":"a"})", true},
        {"an expiry that is not a date is dropped", R"({"access_token":"a","expires_at":"soon"})", true},
        {"an expiry that is not a text is ignored", R"({"access_token":"a","expires_at":1767225600})", true},
        {"a null account counts as missing", R"({"access_token":"a","account_id":null})", true},
        {"no token", R"({"account_id":"7"})", false},
        {"a token that is a number", R"({"access_token":5})", false},
        {"an account that is a number", R"({"access_token":"a","account_id":7})", false},
        {"a refresh token that is an object", R"({"access_token":"a","refresh_token":{}})", false},
        {"a list", R"([{"access_token":"a"}])", false},
        {"a text", R"("a")", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto credential = VexarinCredential::fromJson(Json::parse(c.json));
        ASSERT_EQ(credential != nullptr, c.readable);
        if (!credential)
            continue;
        EXPECT_EQ(credential->accessToken, QStringLiteral("a"));
        EXPECT_EQ(credential->accountId, c.accountId);
        EXPECT_EQ(credential->expiresAt.has_value(), c.hasExpiry);
    }
}

TEST(VexarinCredentialTest, SurvivesItsStoredFormAndHidesTokens)
{
    const auto back = VexarinCredential::fromJson(Json::parse(full().toJson().dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accessToken, full().accessToken);
    EXPECT_EQ(back->accountId, full().accountId);
    EXPECT_EQ(back->refreshToken, full().refreshToken);
    ASSERT_TRUE(back->expiresAt);
    EXPECT_EQ(back->expiresAt->toMSecsSinceEpoch(), full().expiresAt->toMSecsSinceEpoch());

    EXPECT_EQ(full().toString(), QStringLiteral("VexarinCredential(account: 42)"));
    EXPECT_FALSE(full().toString().contains(QStringLiteral("token")));
}
