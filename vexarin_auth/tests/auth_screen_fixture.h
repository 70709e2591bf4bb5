#pragma once

#include "vexarin_auth/state/vexarin_clock.h"
#include "vexarin_auth/tests/auth_service_fixture.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"

#include "testing/async_test.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

// An account screen against the in-process stand-in service, as the flow shows it: a window with a
// snack-bar host and a navigator whose first page stands for the sign-in page, an account scope
// over the service's controller, a manual clock for the countdowns, and records of the links
// opened and the outcomes routed.
struct ScreenFixture : ServiceFixture {
    QWidget window;
    VexarinSnackBarHost *snacks = new VexarinSnackBarHost(&window);
    VexarinNavigator *navigator = new VexarinNavigator(&window);
    QWidget *first = new QWidget;
    std::shared_ptr<VexarinManualClock> clock = std::make_shared<VexarinManualClock>();
    std::vector<QUrl> opened;
    std::vector<VexarinAuthOutcomePtr> routed;
    VexarinAuthScope *scope = nullptr;

    explicit ScreenFixture(devservice::AccountConfig config) : ServiceFixture(std::move(config))
    {
        // As the program has it: a 401 on a signed-in call refreshes through the account service.
        detach();
        controller.reset();
        const QString base = QString::fromStdString(service.baseUrl());
        client = std::make_unique<VexarinApiClient>(
            base + QStringLiteral("/api"), session, qnamTestTransport(manager),
            VexarinClientOptions {.refresh = [this](VexarinCredentialPtr c) { return controller->api()->refresh(c); }});
        VexarinAuthConfig auth {
            .site = base + u'/',
            .productName = QStringLiteral("Lumaroq"),
            .authPath = QStringLiteral("api/vexarin/auth"),
            .deviceName = QStringLiteral("mobile"),
            .openUrl = [this](QUrl url) -> QCoro::Task<bool> {
                opened.push_back(url);
                co_return true;
            },
        };
        controller.reset(VexarinAuthController::create([](const VexarinAuthSigned &s) { return s.userId(); }, *client,
                                                       auth, session, store));
        detach = controller->attachServerLogout();
        scope = new VexarinAuthScope(&window, *controller, auth, [this](QWidget *, VexarinAuthOutcomePtr o) -> QCoro::Task<> {
            routed.push_back(o);
            co_return;
        });
        window.resize(900, 900);
        navigator->resize(window.size());
        first->setObjectName(QStringLiteral("first-page"));
        navigator->push(first);
        window.show();
    }

    // Pushes the page above the first one and lets it show.
    template<typename Page>
    Page *open(Page *page)
    {
        navigator->push(page);
        lumaroq::test::spin(std::chrono::milliseconds(10));
        return page;
    }
    bool backAtFirst() const { return navigator->depth() == 1 && navigator->current() == first; }

    // Signs in for real with the account's password.
    void signIn(const QString &email, const QString &password)
    {
        const auto outcome = lumaroq::test::await(controller->signIn(email, password));
        ASSERT_TRUE(outcome && outcome->as<VexarinAuthSigned>()) << (outcome ? outcome->toString().toStdString() : "none");
    }
    // Signs in an account without a password as a social sign-in would.
    void signInWithoutPassword(const std::string &email)
    {
        const Json data = Json::parse(control->signInWithoutPassword(email));
        lumaroq::test::await(session.signIn(makeVexarinCredential({.accessToken = json::text(data["token"]),
                                                                   .accountId = json::text(data["user"]["id"]),
                                                                   .refreshToken = json::text(data["refresh_token"])})));
    }
    // The last line the service logged that holds text.
    std::string logLine(const std::string &text)
    {
        std::lock_guard lock(logMutex);
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->find(text) != std::string::npos)
                return *it;
        }
        return {};
    }
    int requestsTo(const std::string &path) const
    {
        int n = 0;
        for (const auto &r : service.requests())
            n += r.path == "/api/vexarin/auth/" + path;
        return n;
    }

    template<typename T = QWidget>
    T *find(const char *key) const
    {
        return window.findChild<T *>(QString::fromLatin1(key));
    }
    QLineEdit *edit(const char *key) const { return find<QLineEdit>(key); }
    void type(const char *key, const QString &text) const
    {
        QLineEdit *field = edit(key);
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    void click(const char *key) const { QTest::mouseClick(find<QAbstractButton>(key), Qt::LeftButton); }
    bool shown(const char *key) const
    {
        QWidget *w = find(key);
        return w && w->isVisibleTo(&window);
    }
    bool enabled(const char *key) const { return find(key)->isEnabled(); }
    QString text(const char *key) const { return find<QAbstractButton>(key)->text(); }
    // The error line under a field, when shown.
    QString fieldError(const char *key) const
    {
        auto *label = window.findChild<QLabel *>(QString::fromLatin1(key) + QStringLiteral("-error"));
        return label && label->isVisibleTo(&window) ? label->text() : QString();
    }
    // The texts of the banners shown on the page.
    QStringList banners(QWidget *page) const
    {
        QStringList shown;
        for (auto *banner : page->findChildren<VexarinAuthMessage *>()) {
            if (banner->isVisibleTo(&window))
                shown << banner->text();
        }
        return shown;
    }
    // Waits for the controller's request to end.
    bool idle() { return lumaroq::test::spinUntil([this] { return !controller->busy(); }); }
};
