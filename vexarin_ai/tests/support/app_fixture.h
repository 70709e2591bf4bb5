#pragma once

// The composition root over the in-process stand-in service and a secure store in memory, with the
// addresses it opened and the terms prompts it was asked for recorded.

#include "vexarin_ai/app/app_services.h"

#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"
#include "platform/secure_storage/in_memory_secure_storage.h"
#include "testing/async_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumaroq::test {

struct AppFixture : ::testing::Test {
    devservice::DevService service;
    std::shared_ptr<devservice::AssistantStore> assistant = devservice::installAssistantRoutes(service);
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    QList<QUrl> launched;
    // What the URL launcher answers: false as when no browser could be started.
    bool launchOpens = true;
    // What the terms prompt does; declining by default.
    std::function<QCoro::Task<bool>(AssistantTermsRequired)> onPrompt;
    std::unique_ptr<AppServices> services;

    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        makeServices();
    }

    // (Again) the composition root, with the desktop integration and the updater given or none.
    void makeServices(DesktopController *desktop = nullptr, AppUpdater *updater = nullptr)
    {
        services.reset();
        services = std::make_unique<AppServices>(
            desktop, [] { return std::optional<QString>(QStringLiteral("en")); }, updater,
            AppServices::Options {
                .site = QString::fromStdString(service.baseUrl()),
                .storage = storage,
                .launchUrl = [this](QUrl uri) -> QCoro::Task<bool> {
                    launched.append(uri);
                    co_return launchOpens;
                },
                .termsPrompt = [this](AssistantTermsRequired failure) -> QCoro::Task<bool> {
                    if (!onPrompt)
                        co_return false;
                    co_return co_await onPrompt(std::move(failure));
                },
            });
    }

    void TearDown() override
    {
        services.reset();
        // Let the objects handed to deleteLater go while the stand-in still answers.
        spin(std::chrono::milliseconds(20));
    }

    // A credential whose access token the stand-in issued, so that it takes the requests made with it.
    VexarinCredentialPtr credentialOf(const char *account, const char *token = "tok")
    {
        issue(account, token);
        return makeVexarinCredential({QString::fromLatin1(token),
                                      account ? std::optional<QString>(QString::fromLatin1(account)) : std::nullopt,
                                      std::nullopt, std::nullopt});
    }

    void issue(const char *account, const char *token)
    {
        service.issueAccessToken(account ? account : "", std::chrono::hours(1), token);
    }

    VexarinCredentialPtr signIn(const char *account, const char *token = "tok")
    {
        auto credential = credentialOf(account, token);
        await(services->session().signIn(credential));
        return credential;
    }

    // Answers the next request for the method and path with this, before any route.
    void script(const std::string &method, const std::string &path, int status, std::string body,
                std::chrono::milliseconds delay = {})
    {
        auto response = devservice::ScriptedResponse::json(status, std::move(body));
        response.delay = delay;
        service.queue(method, path, std::move(response));
    }

    // A refusal of the service's, as when it is down for a moment.
    void scriptOffline(const std::string &method, const std::string &path, std::chrono::milliseconds delay = {})
    {
        script(method, path, 503, offlineBody, delay);
    }

    // The same refusal, sent only once the test releases the hold it gives (service.release(*hold)): what
    // the test does meanwhile comes first however slow the machine is.
    std::shared_ptr<devservice::AnswerHold> scriptHeldOffline(const std::string &method, const std::string &path)
    {
        auto hold = std::make_shared<devservice::AnswerHold>();
        auto response = devservice::ScriptedResponse::json(503, offlineBody);
        response.hold = hold;
        service.queue(method, path, std::move(response));
        return hold;
    }
    static constexpr const char *offlineBody = R"({"error":{"code":"unavailable","message":"Down for a moment."}})";

    void scriptMe(int status, std::string body, std::chrono::milliseconds delay = {})
    {
        script("GET", "/api/assistant/me", status, std::move(body), delay);
    }

    // The requests that reached the service for the method and path, in arrival order.
    std::vector<devservice::RecordedRequest> requestsTo(const std::string &method, const std::string &path) const
    {
        std::vector<devservice::RecordedRequest> out;
        for (const auto &r : service.requests()) {
            if (r.method == method && r.path == path)
                out.push_back(r);
        }
        return out;
    }
};

} // namespace lumaroq::test
