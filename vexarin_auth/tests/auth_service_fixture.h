#pragma once

#include "vexarin_auth/state/vexarin_auth_controller.h"

#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "platform/secure_storage/in_memory_secure_storage.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/tests/qnam_test_transport.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The account library against the in-process stand-in service, over real HTTP.
struct ServiceFixture {
    explicit ServiceFixture(devservice::AccountConfig config)
    {
        service.setLog([this](const std::string &line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        });
        control = devservice::installAccountRoutes(service, std::move(config));
        // They take the same tokens, so that a signed-in call can be refused and refreshed.
        devservice::installAssistantRoutes(service);
        EXPECT_TRUE(service.start());
        const QString base = QString::fromStdString(service.baseUrl());
        // As in the program: a refused credential is refreshed through the account service.
        VexarinClientOptions options;
        options.refresh = [this](VexarinCredentialPtr credential) { return controller->api()->refresh(std::move(credential)); };
        client = std::make_unique<VexarinApiClient>(base + QStringLiteral("/api"), session, qnamTestTransport(manager),
                                                    std::move(options));
        VexarinAuthConfig auth {.site = base + u'/', .authPath = QStringLiteral("api/vexarin/auth"),
                                .deviceName = QStringLiteral("mobile")};
        controller.reset(VexarinAuthController::create([](const VexarinAuthSigned &s) { return s.userId(); }, *client,
                                                       auth, session, store));
        detach = controller->attachServerLogout();
    }
    ~ServiceFixture() { service.stop(); }

    // The last code the service mailed.
    QString mailedCode()
    {
        std::lock_guard lock(logMutex);
        static const QRegularExpression code(QStringLiteral("code is (\\d{6})"));
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (const auto m = code.match(QString::fromStdString(*it)); m.hasMatch())
                return m.captured(1);
        }
        return {};
    }
    bool logMentions(const std::string &text)
    {
        std::lock_guard lock(logMutex);
        return std::any_of(log.begin(), log.end(), [&](const std::string &l) { return l.find(text) != std::string::npos; });
    }
    Json bodyOf(const std::string &path)
    {
        for (const auto &r : service.requests()) {
            if (r.path == "/api/vexarin/auth/" + path)
                return Json::parse(r.body);
        }
        return Json();
    }

    devservice::DevService service;
    std::shared_ptr<devservice::AccountControl> control;
    std::mutex logMutex;
    std::vector<std::string> log;
    QNetworkAccessManager manager;
    std::shared_ptr<VexarinKeyValueStore> store =
        std::make_shared<VexarinSecureStore>(std::make_shared<lumaroq::InMemorySecureStorage>());
    VexarinSession session {VexarinSession::Options {.store = store}};
    std::unique_ptr<VexarinApiClient> client;
    std::unique_ptr<VexarinAuthController> controller;
    std::function<void()> detach;
};
