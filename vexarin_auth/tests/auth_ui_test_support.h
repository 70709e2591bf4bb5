#pragma once

#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_auth/tests/auth_test_support.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"

#include "testing/async_test.h"

#include <QLabel>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

// The control with that key text below root, or null.
template<typename T = QWidget>
T *findKey(const QWidget *root, const char *key)
{
    return root ? root->findChild<T *>(QString::fromLatin1(key)) : nullptr;
}

// The error shown under the field with that key, empty when none is.
inline QString shownFieldError(const QWidget *root, const char *key)
{
    auto *label = findKey<QLabel>(root, (std::string(key) + "-error").c_str());
    return label && !label->isHidden() ? label->text() : QString();
}

// An account scope over a scripted transport: a host widget with the scope attached, a controller,
// and fakes that record the links opened and the outcomes routed.
struct AuthUiFixture : AuthApiFixture {
    VexarinAuthController controller {api, session, VexarinAuthController::Options {
        .accountIdOf = [](const VexarinAuthSigned &s) { return s.userId(); }}};
    std::vector<QUrl> opened;
    std::vector<VexarinAuthOutcomePtr> routed;
    QWidget host;
    VexarinAuthScope *scope = new VexarinAuthScope(&host, controller, config(), router());

    AuthUiFixture() { host.resize(900, 900); }

    VexarinAuthConfig config()
    {
        return VexarinAuthConfig {
            .site = QStringLiteral("https://vexarin.example/"),
            .productName = QStringLiteral("Lumaroq"),
            .authPath = QStringLiteral("/api/vexarin/auth/"),
            .deviceName = QStringLiteral("mobile"),
            .openUrl = [this](QUrl url) -> QCoro::Task<bool> {
                opened.push_back(url);
                co_return true;
            },
        };
    }
    VexarinAuthScope::Router router()
    {
        return [this](QWidget *, VexarinAuthOutcomePtr outcome) -> QCoro::Task<> {
            routed.push_back(outcome);
            co_return;
        };
    }
    // Loads a server configuration from a scripted answer.
    void loadServerConfig(const char *json)
    {
        transport.respondJson(200, json);
        lumaroq::test::await(controller.loadConfig());
    }
};
