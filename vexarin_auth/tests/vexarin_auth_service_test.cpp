#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_auth/tests/auth_service_fixture.h"

#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "platform/secure_storage/in_memory_secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/tests/qnam_test_transport.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <mutex>

using lumaroq::test::await;
using R = VexarinAuthFailureReason;

namespace {

devservice::AccountConfig withAda(bool twoFactor, bool termsAccepted)
{
    devservice::AccountConfig config;
    config.accounts.push_back({.email = "ada@example.org", .password = "correct horse", .name = "Ada",
                               .termsAccepted = termsAccepted, .twoFactor = twoFactor, .recoveryCodes = {"rc-1"}});
    return config;
}

const VexarinAuthFailure *failureOf(const VexarinAuthOutcomePtr &o)
{
    return o ? o->as<VexarinAuthFailure>() : nullptr;
}

} // namespace

TEST(VexarinAuthControllerServiceTest, SignInWithTwoFactorAndTerms)
{
    ServiceFixture f(withAda(true, false));
    const auto wrong = await(f.controller->signIn(QStringLiteral("ada@example.org"), QStringLiteral("wrong")));
    ASSERT_TRUE(failureOf(wrong));
    EXPECT_EQ(failureOf(wrong)->reason, R::invalidCredentials);

    const auto challenge = await(f.controller->signIn(QStringLiteral(" ada@example.org "), QStringLiteral("correct horse")));
    const auto *twoFactor = challenge->as<VexarinAuthTwoFactorRequired>();
    ASSERT_TRUE(twoFactor) << challenge->toString().toStdString();
    EXPECT_TRUE(twoFactor->canResend());
    const Json login = f.bodyOf("login");
    EXPECT_EQ(login["device_name"], "mobile");
    EXPECT_EQ(login["verification"], "code");
    EXPECT_EQ(login["device_id"].get<std::string>().size(), 36u);

    const auto bad = await(f.controller->verifyCode(twoFactor->challengeToken, QStringLiteral("000000")));
    ASSERT_TRUE(failureOf(bad));
    EXPECT_EQ(failureOf(bad)->reason, R::invalidCode);
    EXPECT_EQ(failureOf(bad)->attemptsLeft, 4);

    const QString spaced = f.mailedCode().insert(3, u' ');
    const auto terms = await(f.controller->verifyCode(twoFactor->challengeToken, spaced));
    const auto *termsStep = terms->as<VexarinAuthTermsRequired>();
    ASSERT_TRUE(termsStep) << terms->toString().toStdString();
    EXPECT_EQ(termsStep->product, QStringLiteral("Vexarin"));
    EXPECT_FALSE(f.session.credential());

    const auto signedIn = await(f.controller->acceptTerms(termsStep->continueToken));
    ASSERT_TRUE(signedIn->as<VexarinAuthSigned>()) << signedIn->toString().toStdString();
    ASSERT_TRUE(f.session.credential());
    EXPECT_EQ(f.session.credential()->accountId, QStringLiteral("1"));
    EXPECT_FALSE(f.controller->busy());
    EXPECT_FALSE(f.logMentions("correct horse"));

    // The refresh token rotates: the spent one is refused afterwards.
    const auto first = f.session.credential();
    const auto refreshed = await(f.controller->api()->refreshResult(first));
    ASSERT_TRUE(std::holds_alternative<VexarinRefreshed>(refreshed));
    EXPECT_EQ(std::get<VexarinRefreshed>(refreshed).credential->accountId, QStringLiteral("1"));
    EXPECT_TRUE(std::holds_alternative<VexarinRefreshRejected>(await(f.controller->api()->refreshResult(first))));

    // Signing out logs the credential out at the service.
    auto out = f.controller->signOut();
    await([](auto o) -> QCoro::Task<> { co_await o; }(out));
    EXPECT_FALSE(f.session.credential());
    EXPECT_EQ(f.bodyOf("logout")["refresh_token"], json::str(*first->refreshToken));
}

TEST(VexarinAuthControllerServiceTest, RecoveryCodeWorksOnce)
{
    ServiceFixture f(withAda(true, true));
    auto challenge = await(f.controller->signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse")));
    ASSERT_TRUE(challenge->as<VexarinAuthTwoFactorRequired>());
    const QString token = challenge->as<VexarinAuthTwoFactorRequired>()->challengeToken;
    EXPECT_TRUE(await(f.controller->verifyRecoveryCode(token, QStringLiteral(" rc-1 ")))->as<VexarinAuthSigned>());

    challenge = await(f.controller->signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse")));
    ASSERT_TRUE(challenge->as<VexarinAuthTwoFactorRequired>());
    const auto again = await(f.controller->verifyRecoveryCode(
        challenge->as<VexarinAuthTwoFactorRequired>()->challengeToken, QStringLiteral("rc-1")));
    ASSERT_TRUE(failureOf(again));
    EXPECT_EQ(failureOf(again)->reason, R::invalidCode);
}

TEST(VexarinAuthControllerServiceTest, RegistrationVerificationAndDeletion)
{
    ServiceFixture f(devservice::AccountConfig {});
    await(f.controller->loadConfig());
    ASSERT_TRUE(f.controller->serverConfig());
    EXPECT_EQ(f.controller->serverConfig()->registration, VexarinRegistrationMode::open);

    const auto weak = await(f.controller->registerAccount(true, QStringLiteral("b@example.org"), QStringLiteral("Bo"),
                                                          QStringLiteral("short")));
    ASSERT_TRUE(failureOf(weak));
    EXPECT_EQ(failureOf(weak)->reason, R::weakPassword);
    EXPECT_TRUE(failureOf(weak)->fieldError(QStringLiteral("password")));

    const auto verify = await(f.controller->registerAccount(true, QStringLiteral("b@example.org"), QStringLiteral("Bo"),
                                                            QStringLiteral("long enough")));
    const auto *step = verify->as<VexarinAuthVerifyEmail>();
    ASSERT_TRUE(step) << verify->toString().toStdString();
    EXPECT_EQ(step->mode, u"code");
    ASSERT_TRUE(step->verifyToken);
    const auto signedIn = await(f.controller->verifyEmailCode(f.mailedCode(), *step->verifyToken));
    ASSERT_TRUE(signedIn->as<VexarinAuthSigned>()) << signedIn->toString().toStdString();
    ASSERT_TRUE(f.session.credential());

    const auto exists = await(f.controller->registerAccount(true, QStringLiteral("b@example.org"), QStringLiteral("Bo"),
                                                            QStringLiteral("long enough")));
    ASSERT_TRUE(failureOf(exists));
    EXPECT_EQ(failureOf(exists)->reason, R::exists);

    const auto wrongPassword = await(f.controller->deleteAccount(false, QStringLiteral("nope")));
    ASSERT_TRUE(failureOf(wrongPassword));
    EXPECT_TRUE(f.session.credential());
    const auto deleted = await(f.controller->deleteAccount(false, QStringLiteral("long enough")));
    EXPECT_TRUE(deleted->as<VexarinAuthDone>());
    EXPECT_FALSE(f.session.credential());
    const auto gone = await(f.controller->signIn(QStringLiteral("b@example.org"), QStringLiteral("long enough")));
    ASSERT_TRUE(failureOf(gone));
    EXPECT_EQ(failureOf(gone)->reason, R::invalidCredentials);
    EXPECT_FALSE(f.logMentions("long enough"));
}

TEST(VexarinAuthControllerServiceTest, ResetAndClosedRegistration)
{
    auto config = withAda(false, true);
    config.registration = "closed";
    ServiceFixture f(config);
    const auto closed = await(f.controller->registerAccount(true, QStringLiteral("c@example.org"), QStringLiteral("C"),
                                                            QStringLiteral("long enough")));
    ASSERT_TRUE(failureOf(closed));
    EXPECT_EQ(failureOf(closed)->reason, R::unavailable);

    EXPECT_TRUE(await(f.controller->forgotPassword(QStringLiteral("ada@example.org")))->as<VexarinAuthDone>());
    QString token;
    {
        std::lock_guard lock(f.logMutex);
        static const QRegularExpression link(QStringLiteral("token=([0-9a-f]+)"));
        for (const auto &line : f.log) {
            if (const auto m = link.match(QString::fromStdString(line)); m.hasMatch())
                token = m.captured(1);
        }
    }
    ASSERT_FALSE(token.isEmpty());
    const auto reset = await(f.controller->resetPassword(QStringLiteral("ada@example.org"), QStringLiteral("new password"), token));
    EXPECT_TRUE(reset->as<VexarinAuthSigned>()) << reset->toString().toStdString();
    const auto spent = await(f.controller->resetPassword(QStringLiteral("ada@example.org"), QStringLiteral("other one"), token));
    ASSERT_TRUE(failureOf(spent));
    EXPECT_EQ(failureOf(spent)->reason, R::expired);
    const auto changed = await(f.controller->setPassword(QStringLiteral("new password"), QStringLiteral("third password")));
    EXPECT_TRUE(changed->as<VexarinAuthDone>()) << changed->toString().toStdString();
    EXPECT_FALSE(f.logMentions("new password"));
}

TEST(VexarinAuthControllerServiceTest, AnExpiredTokenIsRefreshedAndASpentRefreshSignsOut)
{
    ServiceFixture f(withAda(false, true));
    const auto signedIn = await(f.controller->signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse")));
    ASSERT_TRUE(signedIn->as<VexarinAuthSigned>()) << signedIn->toString().toStdString();
    const auto first = f.session.credential();
    ASSERT_TRUE(first);
    EXPECT_TRUE(await(f.client->get(QStringLiteral("/assistant/me"))).is_object());

    auto paths = [&f] {
        std::vector<std::string> out;
        for (const auto &r : f.service.requests())
            out.push_back(r.method + " " + r.path);
        return out;
    };
    const std::vector<std::string> refreshedCall {"GET /api/assistant/me", "POST /api/vexarin/auth/refresh",
                                                  "GET /api/assistant/me"};

    // The access token runs out: the call is refused once, refreshed and sent again.
    f.service.expireAccessToken(json::str(first->accessToken));
    f.service.clearRequests();
    EXPECT_TRUE(await(f.client->get(QStringLiteral("/assistant/me"))).is_object());
    EXPECT_EQ(paths(), refreshedCall);
    const auto second = f.session.credential();
    ASSERT_TRUE(second);
    EXPECT_NE(second->accessToken, first->accessToken);
    EXPECT_NE(second->refreshToken, first->refreshToken);

    // Its refresh token spent elsewhere, the next expiry cannot be mended: the session signs out.
    ASSERT_TRUE(std::holds_alternative<VexarinRefreshed>(await(f.controller->api()->refreshResult(second))));
    f.service.expireAccessToken(json::str(second->accessToken));
    f.service.clearRequests();
    try {
        await(f.client->get(QStringLiteral("/assistant/me")));
        ADD_FAILURE() << "the call did not fail";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.statusCode, 401);
    }
    const auto sent = paths();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], refreshedCall[0]);
    EXPECT_EQ(sent[1], refreshedCall[1]) << "a refresh was tried and refused";
    EXPECT_FALSE(f.session.credential());
}
