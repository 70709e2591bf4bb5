#pragma once

// A chat against the in-process stand-in service over HTTP, signed in the way the program signs in,
// with the stand-in's scripted assistant answering.

#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/api/http_transport.h"
#include "vexarin_ai/tests/support/assistant_api_fixture.h"
#include "vexarin_ai/tests/support/chat_fakes.h"

#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "devservice/assistant_script.h"
#include "devservice/dev_service.h"
#include "testing/async_test.h"

#include <QNetworkAccessManager>

#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumaroq::test {

using namespace std::chrono_literals;

inline const char *const kEmail = "ada@example.org";
inline const char *const kPassword = "correct horse";

class ChatControllerServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devservice::AccountConfig accounts;
        accounts.accounts.push_back({kEmail, kPassword, "Ada Example"});
        devservice::installAccountRoutes(service, accounts);
        store = devservice::installAssistantRoutes(service);
        devservice::installAssistantControlRoute(service, store);
        ASSERT_TRUE(service.start());
        {
            std::lock_guard guard(service.stateMutex());
            store->deltaPauseMs = 2;
        }
        // A token the stand-in issued, as the sign-in screen gets one.
        httplib::Client signIn("127.0.0.1", service.port());
        const auto answer = signIn.Post("/api/vexarin/auth/login",
                                        Json {{"email", kEmail}, {"password", kPassword}}.dump(), "application/json");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
        const std::string token = Json::parse(answer->body)["data"]["token"];
        ASSERT_FALSE(token.empty());
        session.current = test::tokenCredential(token.c_str());
        client.emplace(baseUrl(), session, httpTransport(http));
        api.emplace(*client, http, gate);
    }

    void TearDown() override
    {
        // Let reloads that are still out come back before their controllers go.
        spin(50ms);
        for (ChatController *c : controllers) {
            c->dispose();
            delete c;
        }
    }

    QString baseUrl() const { return QString::fromStdString(service.baseUrl()) + QStringLiteral("/api"); }

    ChatController &newChat(std::optional<QString> conversationId = std::nullopt)
    {
        ChatContext context {*api, &notices, [this] { ++accountRefreshes; }};
        context.options.polling.interval = 20ms;
        ChatController *c = newChatController(context, std::move(conversationId));
        controllers.push_back(c);
        return *c;
    }

    void next(const std::string &script)
    {
        std::lock_guard guard(service.stateMutex());
        store->nextScripts.push_back(script);
    }

    std::vector<devservice::RecordedRequest> requestsTo(const std::string &method, const std::string &pathPart)
    {
        std::vector<devservice::RecordedRequest> out;
        for (const auto &r : service.requests()) {
            if (r.method == method && r.path.find(pathPart) != std::string::npos)
                out.push_back(r);
        }
        return out;
    }

    devservice::DevService service;
    std::shared_ptr<devservice::AssistantStore> store;
    QNetworkAccessManager http;
    test::FakeSession session;
    TermsGate gate {[](AssistantTermsRequired) -> QCoro::Task<bool> { co_return false; }};
    std::optional<VexarinApiClient> client;
    std::optional<AssistantApi> api;
    test::RecordingNotices notices;
    int accountRefreshes = 0;
    std::vector<ChatController *> controllers;
};

} // namespace lumaroq::test
