#pragma once

// The assistant client over real HTTP against the in-process stand-in service, with a session whose
// credential a test can replace and a terms page that a test answers.

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/api/http_transport.h"

#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"
#include "testing/async_test.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumaroq::test {

// A session that keeps what it was told and adopts refreshed credentials.
class FakeSession : public VexarinCredentialSource {
public:
    VexarinCredentialPtr current;
    std::vector<VexarinCredentialPtr> rejected;

    VexarinCredentialPtr credential() const override { return current; }
    QCoro::Task<> credentialRejected(VexarinCredentialPtr credential) override
    {
        rejected.push_back(credential);
        co_return;
    }
    QCoro::Task<> credentialRefreshed(VexarinCredentialPtr oldCredential, VexarinCredentialPtr newCredential) override
    {
        if (current == oldCredential)
            current = newCredential;
        co_return;
    }
};

inline VexarinCredentialPtr tokenCredential(const char *token)
{
    return makeVexarinCredential({QString::fromLatin1(token), QStringLiteral("acct-1"), std::nullopt, std::nullopt});
}

// Runs an operation for its request only.
template<typename T>
QCoro::Task<> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Runs an operation and checks its result.
template<typename T, typename Check>
QCoro::Task<> checked(QCoro::Task<T> task, Check check)
{
    const T value = co_await std::move(task);
    check(value);
}

struct AssistantApiFixture : ::testing::Test {
    devservice::DevService service;
    std::shared_ptr<devservice::AssistantStore> store = devservice::installAssistantRoutes(service);
    QNetworkAccessManager http;
    FakeSession session;
    std::optional<QString> language;

    int prompts = 0;
    // What the terms page does; accepting without a new credential by default.
    std::function<QCoro::Task<bool>(AssistantTermsRequired)> onPrompt;
    TermsGate gate {[this](AssistantTermsRequired requirement) {
        ++prompts;
        return onPrompt(std::move(requirement));
    }};

    std::optional<VexarinApiClient> client;
    std::optional<AssistantApi> api;

    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // The stand-in takes only tokens it issued.
        session.current = tokenCredential(issueToken("tok-1"));
        VexarinClientOptions options;
        options.language = [this] { return language; };
        client.emplace(QString::fromStdString(service.baseUrl()) + QStringLiteral("/api"), session,
                       httpTransport(http), std::move(options));
        api.emplace(*client, http, gate);
    }

    // Has the stand-in issue an access token of this text, as a sign-in would.
    const char *issueToken(const char *token)
    {
        service.issueAccessToken("ada@example.org", std::chrono::hours(1), token);
        return token;
    }

    // The n-th request the service received; fails the test when there is none.
    devservice::RecordedRequest request(size_t n) const
    {
        const auto all = service.requests();
        EXPECT_LT(n, all.size());
        return n < all.size() ? all[n] : devservice::RecordedRequest {};
    }
    devservice::RecordedRequest lastRequest() const
    {
        const auto all = service.requests();
        EXPECT_FALSE(all.empty());
        return all.empty() ? devservice::RecordedRequest {} : all.back();
    }

    void script(const std::string &method, const std::string &path, int status, std::string body)
    {
        service.queue(method, path, devservice::ScriptedResponse::json(status, std::move(body)));
    }
};

// The terms refusal of the service.
inline std::string termsRefusal(const char *token = "ct-1")
{
    return std::string(R"({"error":{"code":"terms_required","message":"Accept the new terms.","continue_token":")") + token
        + R"(","terms_version":"2026-12"}})";
}

} // namespace lumaroq::test
