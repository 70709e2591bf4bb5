#include "vexarin_auth/tests/auth_test_support.h"

#include "testing/async_test.h"

#include <gtest/gtest.h>

using lumaroq::test::await;
using R = VexarinAuthFailureReason;
using namespace std::chrono_literals;

namespace {

const QMap<QString, QString> jsonType {{QStringLiteral("content-type"), QStringLiteral("application/json")}};

std::vector<std::string> keysOf(const Json &j)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : j.items())
        keys.push_back(key);
    return keys;
}

} // namespace

TEST(VexarinAuthApiTest, OutcomeMapping)
{
    enum Kind { done, signedIn, passwordless, verify, twoFactor, terms, failure };
    struct Case {
        const char *why;
        int status;
        const char *body;
        Kind kind;
        R reason = R::unknown;
        std::optional<int> statusCode = std::nullopt;
        std::optional<QString> word = std::nullopt;
        const char *retryAfterHeader = nullptr;
        std::optional<qint64> retryAfter = std::nullopt;
        std::optional<qint64> attemptsLeft = std::nullopt;
    };
    const Case cases[] = {
        {"401 with the word", 401, R"({"status":"invalid_credentials"})", failure, R::invalidCredentials, 401,
         "invalid_credentials"},
        {"200 with the same word has no status code", 200, R"({"status":"invalid_credentials"})", failure,
         R::invalidCredentials, std::nullopt, "invalid_credentials"},
        {"the word invalid", 400, R"({"status":"invalid"})", failure, R::invalidCredentials, 400, "invalid"},
        {"only an error member names the word", 400, R"({"error":"throttled"})", failure, R::throttled, 400,
         "throttled"},
        {"inactive", 403, R"({"status":"inactive"})", failure, R::inactive, 403, "inactive"},
        {"unverified", 403, R"({"status":"unverified"})", failure, R::unverified, 403, "unverified"},
        {"link_required", 409, R"({"status":"link_required"})", failure, R::linkRequired, 409, "link_required"},
        {"link_conflict", 409, R"({"status":"link_conflict"})", failure, R::linkConflict, 409, "link_conflict"},
        {"exists", 409, R"({"status":"exists"})", failure, R::exists, 409, "exists"},
        {"weak_password", 422, R"({"status":"weak_password","errors":{"password":["short"]}})", failure,
         R::weakPassword, 422, "weak_password"},
        {"invite_only", 403, R"({"status":"invite_only"})", failure, R::inviteOnly, 403, "invite_only"},
        {"expired", 410, R"({"status":"expired"})", failure, R::expired, 410, "expired"},
        {"token_invalid", 400, R"({"status":"token_invalid"})", failure, R::expired, 400, "token_invalid"},
        {"code_expired", 422, R"({"status":"code_expired"})", failure, R::codeExpired, 422, "code_expired"},
        {"invalid_code", 422, R"({"status":"invalid_code","data":{"attempts_left":-2}})", failure, R::invalidCode,
         422, "invalid_code", nullptr, std::nullopt, 0},
        {"attempts_left as a text is none", 422, R"({"status":"invalid_code","data":{"attempts_left":"3"}})",
         failure, R::invalidCode, 422, "invalid_code"},
        {"unavailable", 503, R"({"status":"unavailable"})", failure, R::unavailable, 503, "unavailable"},
        {"reset_other_app", 400, R"({"status":"reset_other_app"})", failure, R::resetOtherApp, 400,
         "reset_other_app"},
        {"422 with field errors", 422, R"({"errors":{"email":["taken"]}})", failure, R::validation, 422},
        {"422 with no field errors", 422, R"({"errors":{}})", failure, R::unknown, 422},
        {"401 without a word", 401, "{}", failure, R::invalidCredentials, 401},
        {"410", 410, "{}", failure, R::expired, 410},
        {"426", 426, "{}", failure, R::upgradeRequired, 426},
        {"429: the data's text beats the header", 429, R"({"data":{"retry_after":"45"}})", failure, R::throttled,
         429, std::nullopt, "30", 45},
        {"429: a fraction gives the header's", 429, R"({"data":{"retry_after":12.5}})", failure, R::throttled, 429,
         std::nullopt, "30", 30},
        {"429: the body's retry_after when data has none", 429, R"({"retry_after":7,"data":{}})", failure,
         R::throttled, 429, std::nullopt, "30", 7},
        {"503 without a word", 503, "{}", failure, R::unavailable, 503},
        {"another status below 500", 404, "{}", failure, R::unknown, 404},
        {"500 or more", 502, "{}", failure, R::server, 502},
        {"an unknown word on a failure goes by status", 500, R"({"status":"weird"})", failure, R::server, 500,
         "weird"},
        {"terms without its token", 403, R"({"status":"terms_required","data":{"continue_token":"  "}})", failure,
         R::server, 403, "terms_required"},
        {"two-factor without its token", 200, R"({"status":"two_factor_required","data":{}})", failure, R::server,
         std::nullopt, "two_factor_required"},
        {"terms on a failure status", 403, R"({"status":"terms_required","data":{"continue_token":"c"}})", terms},
        {"two-factor by challenge", 200, R"({"status":"two_factor_required","data":{"challenge":"t"}})", twoFactor},
        {"verify_email", 200, R"({"status":"verify_email","data":{"verification":"code"}})", verify},
        {"code_unsupported", 200, R"({"status":"code_unsupported"})", verify},
        {"passwordless", 200, R"({"status":"passwordless"})", passwordless},
        {"a token without a word", 200, R"({"data":{"token":"abc"}})", signedIn, R::unknown, std::nullopt, "ok"},
        {"a token of blanks", 200, R"({"data":{"token":"   "}})", done, R::unknown, std::nullopt, "ok"},
        {"another word on success keeps it", 200, R"({"status":"sent","data":{}})", done, R::unknown, std::nullopt,
         "sent"},
        {"a body that is no object", 200, R"([1,2])", done, R::unknown, std::nullopt, "ok"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        AuthApiFixture f;
        auto headers = jsonType;
        if (c.retryAfterHeader)
            headers.insert(QStringLiteral("retry-after"), QString::fromLatin1(c.retryAfterHeader));
        f.transport.respond(c.status, c.body, headers);
        const auto outcome = await(f.api->forgot(QStringLiteral("a@b.c")));
        ASSERT_TRUE(outcome);
        switch (c.kind) {
        case done: EXPECT_TRUE(outcome->as<VexarinAuthDone>()); break;
        case signedIn: EXPECT_TRUE(outcome->as<VexarinAuthSigned>()); break;
        case passwordless: EXPECT_TRUE(outcome->as<VexarinAuthPasswordless>()); break;
        case verify: EXPECT_TRUE(outcome->as<VexarinAuthVerifyEmail>()); break;
        case twoFactor: EXPECT_TRUE(outcome->as<VexarinAuthTwoFactorRequired>()); break;
        case terms: EXPECT_TRUE(outcome->as<VexarinAuthTermsRequired>()); break;
        case failure: {
            const auto *fail = outcome->as<VexarinAuthFailure>();
            ASSERT_TRUE(fail) << outcome->toString().toStdString();
            EXPECT_EQ(fail->reason, c.reason) << toString(fail->reason).toStdString();
            EXPECT_EQ(fail->statusCode, c.statusCode);
            EXPECT_EQ(fail->status, c.word);
            EXPECT_EQ(fail->retryAfter ? std::optional<qint64>(fail->retryAfter->count()) : std::nullopt, c.retryAfter);
            EXPECT_EQ(fail->attemptsLeft, c.attemptsLeft);
            break;
        }
        }
        if (c.kind != failure && c.word) {
            EXPECT_EQ(outcome->status, c.word);
        }
    }
}

TEST(VexarinAuthApiTest, NetworkFailuresCarryNoWord)
{
    struct Case { const char *why; std::function<void(FakeTransport &)> script; R reason; };
    const Case cases[] = {
        {"offline", [](FakeTransport &t) { t.then([](const VexarinRequest &) -> VexarinResponse {
                                              throw VexarinTransportException(QStringLiteral("down")); }); },
         R::offline},
        {"a text under a JSON type is an invalid response",
         [](FakeTransport &t) { t.respond(200, "oops", jsonType); }, R::server},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        AuthApiFixture f;
        c.script(f.transport);
        const auto outcome = await(f.api->login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        const auto *fail = outcome->as<VexarinAuthFailure>();
        ASSERT_TRUE(fail);
        EXPECT_EQ(fail->reason, c.reason);
        EXPECT_FALSE(fail->status);
        EXPECT_FALSE(fail->message);
        EXPECT_TRUE(fail->cause);
    }
}

TEST(VexarinAuthApiTest, StepOutcomesAreRead)
{
    AuthApiFixture f;
    f.transport.respond(200, R"({"status":"two_factor_required","message":" Enter the code ","data":
        {"challenge_token":" ch ","channels":[],"destination":" "}})", jsonType);
    f.transport.respond(200, R"({"status":"two_factor_required","data":
        {"challenge_token":"ch","channels":[null,"sms",7],"can_resend":"yes"}})", jsonType);
    f.transport.respond(200, R"({"status":"terms_required","data":{"continue_token":"ct","product":{"name":" Lab "},
        "products":["A",{"name":"B"},"  ",3],"terms_url":"https://t","privacy_url":" "}})", jsonType);
    f.transport.respond(200, R"({"status":"verify_email","data":{"email":"a@b.c","verification":"code",
        "verify_token":"vt","expires_in":600}})", jsonType);
    f.transport.respond(200, R"({"data":{"token":"tok","expires_in":"3600","refresh_token":"  ","user":{"id":42}}})",
                        jsonType);
    f.transport.respond(200, R"({"data":{"token":"tok","expires_in":0}})", jsonType);

    auto o = await(f.api->forgot(QStringLiteral("x")));
    const auto *app = o->as<VexarinAuthTwoFactorRequired>();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->challengeToken, u"ch");
    EXPECT_EQ(app->channels, QStringList {QStringLiteral("totp")});
    EXPECT_TRUE(app->usesAuthenticatorApp());
    EXPECT_FALSE(app->canResend());
    EXPECT_FALSE(app->destination);
    EXPECT_EQ(app->message, QStringLiteral("Enter the code"));

    o = await(f.api->forgot(QStringLiteral("x")));
    const auto *sms = o->as<VexarinAuthTwoFactorRequired>();
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->channels, (QStringList {QStringLiteral("sms"), QStringLiteral("7")}));
    EXPECT_FALSE(sms->canResendGiven);
    EXPECT_TRUE(sms->canResend());

    o = await(f.api->forgot(QStringLiteral("x")));
    const auto *terms = o->as<VexarinAuthTermsRequired>();
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->product, QStringLiteral("Lab"));
    EXPECT_EQ(terms->otherProducts, (QStringList {QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(terms->termsUrl, QStringLiteral("https://t"));
    EXPECT_FALSE(terms->privacyUrl);

    o = await(f.api->forgot(QStringLiteral("x")));
    const auto *verify = o->as<VexarinAuthVerifyEmail>();
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->mode, u"code");
    EXPECT_EQ(verify->verifyToken, QStringLiteral("vt"));
    EXPECT_EQ(verify->expiresIn, std::chrono::seconds(600));

    o = await(f.api->forgot(QStringLiteral("x")));
    const auto *signedIn = o->as<VexarinAuthSigned>();
    ASSERT_TRUE(signedIn);
    EXPECT_FALSE(signedIn->expiresIn);
    EXPECT_FALSE(signedIn->refreshToken);
    EXPECT_EQ(signedIn->userId(), QStringLiteral("42"));
    EXPECT_EQ(signedIn->toCredential()->accountId, QStringLiteral("42"));
    EXPECT_EQ(signedIn->toCredential(QStringLiteral("acc"))->accountId, QStringLiteral("acc"));
    EXPECT_FALSE(signedIn->toString().contains(u"tok"));

    o = await(f.api->forgot(QStringLiteral("x")));
    ASSERT_TRUE(o->as<VexarinAuthSigned>());
    EXPECT_FALSE(o->as<VexarinAuthSigned>()->expiresIn);
    EXPECT_FALSE(o->as<VexarinAuthSigned>()->toCredential()->expiresAt);
}

TEST(VexarinAuthApiTest, BodiesKeepTheirOrder)
{
    using Keys = std::vector<std::string>;
    using Call = std::function<QCoro::Task<VexarinAuthOutcomePtr>(VexarinAuthApi &)>;
    struct Case { const char *why; Call call; const char *path; Keys keys; bool auth = false; };
    const Case cases[] = {
        {"login", [](VexarinAuthApi &a) { return a.login(QStringLiteral(" a@b.c "), QStringLiteral(" pw ")); },
         "login", {"email", "password", "device_name", "device_id", "verification"}},
        {"register", [](VexarinAuthApi &a) { return a.registerAccount(QStringLiteral(" Ada "), QStringLiteral("a@b.c"),
                                                                      QStringLiteral("pw"), true); },
         "register", {"name", "email", "password", "password_confirmation", "accept_terms", "device_name", "device_id",
                      "verification"}},
        {"two-factor with every argument", [](VexarinAuthApi &a) {
             return a.twoFactor(QStringLiteral("ch"), {QStringLiteral("12 3\t4"), QStringLiteral(" r "), true}); },
         "two-factor", {"challenge_token", "code", "recovery_code", "resend", "device_name", "verification"}},
        {"two-factor with none", [](VexarinAuthApi &a) { return a.twoFactor(QStringLiteral("ch"), {}); },
         "two-factor", {"challenge_token", "device_name", "verification"}},
        {"accept-terms", [](VexarinAuthApi &a) { return a.acceptTerms(QStringLiteral("ct")); }, "accept-terms",
         {"continue_token", "device_name", "verification"}},
        {"verify-email/code", [](VexarinAuthApi &a) { return a.verifyEmailCode(QStringLiteral(" 1 2 "), QStringLiteral("vt")); },
         "verify-email/code", {"verify_token", "code", "device_name"}},
        {"verify-email/send", [](VexarinAuthApi &a) { return a.verifyEmailSend(QStringLiteral("vt")); },
         "verify-email/send", {"verify_token"}},
        {"resend-verification", [](VexarinAuthApi &a) { return a.resendVerification(QStringLiteral("a")); },
         "resend-verification", {"email"}},
        {"forgot", [](VexarinAuthApi &a) { return a.forgot(QStringLiteral(" a@b.c ")); }, "forgot", {"email"}},
        {"reset", [](VexarinAuthApi &a) { return a.reset(QStringLiteral("a"), QStringLiteral("pw"), QStringLiteral("t")); },
         "reset", {"token", "email", "password", "password_confirmation", "device_name"}},
        {"password with the current one", [](VexarinAuthApi &a) { return a.setPassword(QStringLiteral("old"), QStringLiteral("new")); },
         "password", {"current_password", "password", "password_confirmation"}, true},
        {"password without", [](VexarinAuthApi &a) { return a.setPassword(std::nullopt, QStringLiteral("new")); },
         "password", {"password", "password_confirmation"}, true},
        {"set-password-link", [](VexarinAuthApi &a) { return a.setPasswordLink(); }, "set-password-link", {}, true},
        {"delete-account with all", [](VexarinAuthApi &a) { return a.deleteAccount(true, QStringLiteral("pw")); },
         "delete-account", {"password", "confirm", "paid_products_confirmed"}, true},
        {"delete-account with an empty password", [](VexarinAuthApi &a) { return a.deleteAccount(false, QString()); },
         "delete-account", {"confirm"}, true},
        {"social/nonce", [](VexarinAuthApi &a) { return a.socialNonce(); }, "social/nonce", {"device_id"}},
        {"social/apple", [](VexarinAuthApi &a) {
             return a.apple(QStringLiteral("ac"), QStringLiteral("it"), QStringLiteral(" Ada "), QStringLiteral("n")); },
         "social/apple", {"identity_token", "authorization_code", "raw_nonce", "name", "device_name", "device_id",
                          "verification"}},
        {"social/apple without a name", [](VexarinAuthApi &a) {
             return a.apple(QStringLiteral("ac"), QStringLiteral("it"), QStringLiteral("  "), QStringLiteral("n")); },
         "social/apple", {"identity_token", "authorization_code", "raw_nonce", "device_name", "device_id", "verification"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        AuthApiFixture f;
        await(f.session.signIn(makeVexarinCredential({.accessToken = QStringLiteral("session-token")})));
        f.transport.respond(200, "{}", jsonType);
        await(c.call(*f.api));
        ASSERT_EQ(f.transport.requests().size(), 1u);
        const auto &request = f.transport.requests()[0];
        EXPECT_EQ(request.uri.toString().toStdString(), std::string("https://vexarin.example/api/vexarin/auth/") + c.path);
        EXPECT_EQ(!request.header(QStringLiteral("Authorization")).isEmpty(), c.auth);
        const Json body = f.sentBody(0);
        EXPECT_EQ(keysOf(body), c.keys);
        if (body.contains("verification")) {
            EXPECT_EQ(body["verification"], "code");
        }
        if (body.contains("device_name")) {
            EXPECT_EQ(body["device_name"], "mobile");
        }
        if (body.contains("device_id")) {
            EXPECT_EQ(body["device_id"].get<std::string>().size(), 36u);
        }
    }
}

TEST(VexarinAuthApiTest, ValuesAreTrimmedOrCleaned)
{
    AuthApiFixture f;
    for (int i = 0; i < 3; ++i)
        f.transport.respond(200, "{}", jsonType);
    await(f.api->login(QStringLiteral(" a@b.c "), QStringLiteral(" pw ")));
    await(f.api->twoFactor(QStringLiteral("ch"), {QStringLiteral(" 12\u00a03 4\n"), QStringLiteral(" r1 "), false}));
    await(f.api->apple(std::nullopt, QStringLiteral("it"), QStringLiteral(" Ada "), QStringLiteral("n")));
    EXPECT_EQ(f.sentBody(0)["email"], "a@b.c");
    EXPECT_EQ(f.sentBody(0)["password"], " pw ");
    EXPECT_EQ(f.sentBody(1)["code"], "1234");
    EXPECT_EQ(f.sentBody(1)["recovery_code"], "r1");
    EXPECT_EQ(f.sentBody(2)["name"], "Ada");
    EXPECT_TRUE(f.sentBody(2)["authorization_code"].is_null());
    // The install id is one for every call.
    EXPECT_EQ(f.sentBody(0)["device_id"], f.sentBody(2)["device_id"]);
}

TEST(VexarinAuthApiTest, BaseJoining)
{
    struct Case { const char *site; const char *path; const char *base; };
    const Case cases[] = {
        {"https://s.example/", "/api/vexarin/auth/", "https://s.example/api/vexarin/auth"},
        {"https://s.example", "api/vexarin/auth", "https://s.example/api/vexarin/auth"},
        {"https://s.example/", "//", "https://s.example"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VexarinAuthApi::joinBase(QString::fromLatin1(c.site), QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.base));
}

TEST(VexarinAuthApiTest, ServerConfiguration)
{
    struct Case {
        const char *why;
        const char *json;
        VexarinRegistrationMode registration;
        bool google;
        bool apple;
        std::optional<QString> serverClientId;
        int minLength;
        std::optional<QString> productName = std::nullopt;
    };
    const Case cases[] = {
        {"flag true, a google map with the text true", R"({"registration":true,"providers":{"google":
            {"enabled":"true","server_client_id":"  id-1  "}}})", VexarinRegistrationMode::open, true, false,
         QStringLiteral("id-1"), 8},
        {"a list of providers", R"({"registration":"invite_only","providers":["apple"],"password_min_length":12,
            "product":{"name":" P "}})", VexarinRegistrationMode::inviteOnly, false, true, std::nullopt, 12,
         QStringLiteral("P")},
        {"1 enables, a fraction of a length does not count", R"({"registration":"nope","providers":{"google":1,
            "apple":"yes"},"password_min_length":0,"product_name":"Q"})", VexarinRegistrationMode::closed, true,
         false, std::nullopt, 8, QStringLiteral("Q")},
        {"nothing", "{}", VexarinRegistrationMode::closed, false, false, std::nullopt, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto config = VexarinAuthServerConfig::fromJson(Json::parse(c.json));
        EXPECT_EQ(config.registration, c.registration);
        EXPECT_EQ(config.googleEnabled, c.google);
        EXPECT_EQ(config.appleEnabled, c.apple);
        EXPECT_EQ(config.googleServerClientId, c.serverClientId);
        EXPECT_EQ(config.passwordMinLength, c.minLength);
        EXPECT_EQ(config.productName, c.productName);
    }

    AuthApiFixture f;
    f.transport.respond(200, R"({"data":{"registration":"open"}})", jsonType);
    f.transport.respond(500, "{}", jsonType);
    EXPECT_EQ(await(f.api->config()).registration, VexarinRegistrationMode::open);
    EXPECT_FALSE(f.transport.requests()[0].header(QStringLiteral("Authorization")).size());
    EXPECT_THROW(await(f.api->config()), VexarinApiException);
}

TEST(VexarinAuthApiTest, Refresh)
{
    enum Kind { refreshed, rejected, transient };
    struct Case { const char *why; int status; const char *body; Kind kind; };
    const Case cases[] = {
        {"a new token", 200, R"({"data":{"token":"new","refresh_token":"r2","expires_in":60}})", refreshed},
        {"no token is transient", 200, R"({"data":{}})", transient},
        {"401 is refused", 401, R"({"status":"token_invalid"})", rejected},
        {"403 is refused", 403, "{}", rejected},
        {"500 is transient", 500, "{}", transient},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        AuthApiFixture f;
        f.transport.respond(c.status, c.body, jsonType);
        auto old = makeVexarinCredential({.accessToken = QStringLiteral("old"), .accountId = QStringLiteral("acc"),
                                          .refreshToken = QStringLiteral("r1")});
        const auto result = await(f.api->refreshResult(old));
        EXPECT_EQ(static_cast<int>(result.index()), static_cast<int>(c.kind)) << toString(result).toStdString();
        const auto &request = f.transport.requests().at(0);
        EXPECT_EQ(request.header(QStringLiteral("Authorization")), u"Bearer old");
        EXPECT_EQ(keysOf(f.sentBody(0)), (std::vector<std::string> {"refresh_token", "device_name"}));
        if (c.kind == refreshed) {
            const auto &credential = std::get<VexarinRefreshed>(result).credential;
            EXPECT_EQ(credential->accountId, QStringLiteral("acc"));
            EXPECT_EQ(credential->refreshToken, QStringLiteral("r2"));
            EXPECT_TRUE(credential->expiresAt);
        }
        EXPECT_FALSE(toString(result).contains(u"old"));
        EXPECT_FALSE(toString(result).contains(u"new"));
    }

    // The callback: a refusal gives none, a transient failure throws.
    AuthApiFixture f;
    f.transport.respond(401, "{}", jsonType);
    f.transport.respond(503, "{}", jsonType);
    auto old = makeVexarinCredential({.accessToken = QStringLiteral("old")});
    EXPECT_FALSE(await(f.api->refresh(old)));
    EXPECT_THROW(await(f.api->refresh(old)), VexarinApiException);
    EXPECT_EQ(keysOf(f.sentBody(0)), (std::vector<std::string> {"device_name"}));
}

TEST(VexarinAuthApiTest, RefreshSendsNoTokenToAnotherOrigin)
{
    AuthApiFixture f;
    VexarinAuthApi foreign(f.client, QStringLiteral("mobile"), nullptr, QStringLiteral("https://other.example"),
                           QStringLiteral("auth"));
    f.transport.respond(500, "{}", jsonType);
    await(foreign.refreshResult(makeVexarinCredential({.accessToken = QStringLiteral("old")})));
    EXPECT_TRUE(f.transport.requests().at(0).header(QStringLiteral("Authorization")).isEmpty());
}

TEST(VexarinAuthApiTest, LogoutUsesTheGivenCredential)
{
    AuthApiFixture f;
    f.transport.respond(200, "{}", jsonType);
    f.transport.respond(500, "{}", jsonType);
    await(f.api->logout(makeVexarinCredential({.accessToken = QStringLiteral("gone"), .refreshToken = QStringLiteral("r")})));
    EXPECT_EQ(f.transport.requests()[0].header(QStringLiteral("Authorization")), u"Bearer gone");
    EXPECT_EQ(f.sentBody(0), Json({{"refresh_token", "r"}}));
    EXPECT_THROW(await(f.api->logout(makeVexarinCredential({.accessToken = QStringLiteral("x"),
                                                             .refreshToken = QStringLiteral("")}))),
                 VexarinApiException);
    EXPECT_EQ(f.sentBody(1), Json::object());
}

TEST(VexarinAuthApiTest, TextFormsHideTokens)
{
    VexarinAuthFailure failure;
    failure.reason = R::throttled;
    failure.status = QStringLiteral("throttled");
    EXPECT_EQ(failure.toString(), u"VexarinAuthFailure(throttled, throttled)");
    VexarinAuthTwoFactorRequired twoFactor;
    twoFactor.challengeToken = QStringLiteral("secret");
    twoFactor.channels = {QStringLiteral("totp"), QStringLiteral("email")};
    EXPECT_EQ(twoFactor.toString(), u"VexarinAuthTwoFactorRequired(totp, email)");
    VexarinAuthVerifyEmail verify;
    verify.verifyToken = QStringLiteral("secret");
    EXPECT_EQ(verify.toString(), u"VexarinAuthVerifyEmail(link)");
    VexarinAuthTermsRequired terms;
    terms.continueToken = QStringLiteral("secret");
    EXPECT_FALSE(terms.toString().contains(u"secret"));
    EXPECT_EQ(VexarinAuthFailure {}.fieldError(QStringLiteral("x")), std::nullopt);
}
