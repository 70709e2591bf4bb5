#include "gallery/auth_pages.h"

#include "gallery/auth_account_pages.h"

#include "platform/secure_storage/in_memory_secure_storage.h"
#include "vexarin_ai/ui/product_mark.h"
#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_auth/ui/vexarin_auth_field.h"
#include "vexarin_auth/ui/vexarin_auth_flow.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_register_screen.h"
#include "vexarin_auth/ui/vexarin_sign_in_screen.h"
#include "vexarin_auth/ui/vexarin_two_factor_screen.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/session/vexarin_session.h"

#include <QCheckBox>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <deque>
#include <functional>

namespace lumaroq {
namespace {

const char *configBody = R"({"data":{"product":{"name":"Lumaroq"},"registration":"open",
    "providers":{"google":{"enabled":true}},"terms_url":"https://vexarin.example/terms","privacy_url":"file:///srv/privacy.html",
    "password_min_length":8}})";

struct Answer {
    int status;
    QByteArray body;
    bool never = false; // a call that stays open, for the busy look
};

// The account service as scripted answers, one per call in order; the configuration is always there.
struct ScriptedService {
    std::deque<Answer> answers;
    bool configFails = false;
    bool configHangs = false;

    VexarinTransport transport()
    {
        return [this](VexarinRequest request) -> QCoro::Task<VexarinResponse> {
            const QMap<QString, QString> json{{QStringLiteral("content-type"), QStringLiteral("application/json")}};
            if (request.uri.path().endsWith(QLatin1String("/config"))) {
                if (configHangs) {
                    QTimer hold;
                    hold.start(std::chrono::hours(1));
                    co_await hold;
                }
                if (configFails)
                    throw VexarinTransportException(QStringLiteral("connection refused"));
                co_return VexarinResponse{200, json, configBody};
            }
            if (answers.empty())
                co_return VexarinResponse{500, json, "{}"};
            Answer answer = answers.front();
            answers.pop_front();
            if (answer.never) {
                QTimer hold;
                hold.start(std::chrono::hours(1));
                co_await hold;
            }
            co_return VexarinResponse{answer.status, json, answer.body};
        };
    }
};

// Everything one page needs, owned by the page's window.
struct Backend : QObject {
    ScriptedService service;
    std::shared_ptr<VexarinKeyValueStore> store =
        std::make_shared<VexarinSecureStore>(std::make_shared<InMemorySecureStorage>());
    VexarinSession session{VexarinSession::Options{.store = store}};
    VexarinApiClient client{QStringLiteral("https://vexarin.example/api"), session, service.transport()};
    VexarinAuthConfig config{
        .site = QStringLiteral("https://vexarin.example/"),
        .productName = QStringLiteral("Lumaroq"),
        .mark = [](QWidget *parent) -> QWidget * { return new ProductMark(40, QColor(Qt::white), parent); },
        .authPath = QStringLiteral("api/vexarin/auth"),
        .deviceName = QStringLiteral("Gallery"),
        .openUrl = [](QUrl) -> QCoro::Task<bool> { co_return false; },
    };
    std::unique_ptr<VexarinAuthController> controller;
};

VexarinAuthTheme hostThemeOf(const AppTheme &app)
{
    VexarinAuthTheme host;
    host.isDark = app.isDark;
    const TonalScheme &c = app.colors;
    host.colors = {.primary = c.primary, .onPrimary = c.onPrimary,
                   .secondaryContainer = c.secondaryContainer, .onSecondaryContainer = c.onSecondaryContainer,
                   .error = c.error, .onError = c.onError, .errorContainer = c.errorContainer,
                   .onErrorContainer = c.onErrorContainer, .surface = c.surface, .onSurface = c.onSurface,
                   .muted = c.onSurfaceVariant, .outline = c.outlineVariant, .shadow = app.cardShadow,
                   .surfaceContainerHighest = c.surfaceContainerHighest};
    host.text = app.text;
    // The house theme sets the colours and shape of its buttons; the sizes are the account theme's.
    host.filledButton = {.background = c.primary, .foreground = c.onPrimary, .shape = app.buttonShape};
    VexarinCutBorder outlined = app.buttonShape;
    outlined.side = app.outlinedButtonSide;
    host.outlinedButton = {.foreground = c.primary, .shape = outlined};
    host.textButton = {.foreground = c.primary, .shape = app.buttonShape};
    return host;
}

// Runs then with the navigator's top page once it is a T, looking every 50 ms for 10 s at most: the
// page that an answer opens comes late in a sanitizer build on a loaded machine.
template<typename T>
void whenOnTop(VexarinNavigator *navigator, QObject *context, std::function<void(T *)> then, int tries = 200)
{
    if (auto *page = qobject_cast<T *>(navigator->current())) {
        then(page);
        return;
    }
    if (tries > 0)
        QTimer::singleShot(50, context, [=] { whenOnTop<T>(navigator, context, then, tries - 1); });
}

const char *twoFactorBody = R"({"status":"two_factor_required","data":{"challenge_token":"ch-1",
    "channels":["email"],"destination":"a***@example.org","can_resend":true}})";

void fill(QWidget *page, const char *key, const QString &text)
{
    if (auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(key)))
        edit->setText(text);
}

} // namespace

QStringList authPageNames()
{
    const QStringList names{QStringLiteral("loading"),          QStringLiteral("config-error"),   QStringLiteral("sign-in"),
            QStringLiteral("sign-in-error"),    QStringLiteral("sign-in-busy"),   QStringLiteral("register"),
            QStringLiteral("register-errors"),  QStringLiteral("two-factor"),     QStringLiteral("two-factor-error"),
            QStringLiteral("two-factor-recovery")};
    return names + accountPageNames();
}

QWidget *makeAuthPage(const QString &screen, const AppTheme &theme, const QLocale &locale)
{
    if (!authPageNames().contains(screen))
        return nullptr;
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("gallery-auth"));
    auto *backend = new Backend;
    backend->setParent(window);
    backend->service.configFails = screen == QLatin1String("config-error");
    backend->service.configHangs = screen == QLatin1String("loading");
    auto api = std::make_shared<VexarinAuthApi>(backend->client, backend->config.deviceName,
                                                std::make_shared<VexarinInstallId>(backend->store),
                                                backend->config.site, backend->config.authPath);
    backend->controller = std::make_unique<VexarinAuthController>(
        api, backend->session,
        VexarinAuthController::Options{.accountIdOf = [](const VexarinAuthSigned &s) { return s.userId(); }});

    auto texts = std::make_shared<const VexarinAuthLocalizations>(VexarinAuthLocalizations::forLocale(locale));
    auto *flow = new VexarinAuthFlow(backend->config, *backend->controller, {}, std::nullopt, std::nullopt,
                                     VexarinAuthFlowOptions{.texts = texts, .hostTheme = hostThemeOf(theme)});
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(flow);

    // Once the configuration is in, walk to the state asked for, as a user would.
    QObject::connect(backend->controller.get(), &VexarinAuthController::changed, window, [=, done = false]() mutable {
        VexarinNavigator *navigator = flow->navigator();
        // Not while the configuration still loads: the controller is busy then and a submit does nothing.
        if (done || !navigator || backend->controller->busy() || !backend->controller->serverConfig())
            return;
        done = true;
        QTimer::singleShot(0, window, [=] {
            auto *signIn = qobject_cast<VexarinSignInScreen *>(navigator->current());
            if (!signIn)
                return;
            ScriptedService &service = backend->service;
            if (screen == QLatin1String("sign-in-error")) {
                service.answers.push_back({401, R"({"status":"invalid_credentials","message":"Wrong password."})"});
                fill(signIn, "vexarin-auth-email", QStringLiteral("ada@example.org"));
                fill(signIn, "vexarin-auth-password", QStringLiteral("not it"));
                signIn->submit();
            } else if (screen == QLatin1String("sign-in-busy")) {
                service.answers.push_back({200, "{}", true});
                fill(signIn, "vexarin-auth-email", QStringLiteral("ada@example.org"));
                fill(signIn, "vexarin-auth-password", QStringLiteral("correct horse"));
                signIn->submit();
            } else if (screen.startsWith(QLatin1String("register"))) {
                navigator->push(new VexarinRegisterScreen(flow->scope()));
                if (screen == QLatin1String("register-errors")) {
                    QTimer::singleShot(0, window, [=] {
                        auto *page = qobject_cast<VexarinRegisterScreen *>(navigator->current());
                        if (!page)
                            return;
                        backend->service.answers.push_back(
                            {422, R"({"status":"validation","message":"Check the fields.",
                                      "errors":{"email":["This address is already taken."]}})"});
                        fill(page, "vexarin-auth-name", QStringLiteral("Ada"));
                        fill(page, "vexarin-auth-email", QStringLiteral("ada@example.org"));
                        fill(page, "vexarin-auth-password", QStringLiteral("short"));
                        fill(page, "vexarin-auth-password-confirm", QStringLiteral("shorter"));
                        page->submit();
                    });
                }
            } else if (accountPageNames().contains(screen)) {
                showAccountPage(screen, *flow, *backend->controller, [backend](int status, QByteArray body) {
                    backend->service.answers.push_back({status, std::move(body)});
                }, window);
            } else if (screen.startsWith(QLatin1String("two-factor"))) {
                service.answers.push_back({200, twoFactorBody});
                if (screen == QLatin1String("two-factor-error"))
                    service.answers.push_back({422, R"({"status":"invalid_code","data":{"attempts_left":2},
                                                        "errors":{"code":["This code is wrong."]}})"});
                fill(signIn, "vexarin-auth-email", QStringLiteral("ada@example.org"));
                fill(signIn, "vexarin-auth-password", QStringLiteral("correct horse"));
                signIn->submit();
                whenOnTop<VexarinTwoFactorScreen>(navigator, window, [=](VexarinTwoFactorScreen *page) {
                    if (screen == QLatin1String("two-factor-recovery"))
                        page->toggleMode();
                    if (screen == QLatin1String("two-factor-error")) {
                        fill(page, "vexarin-auth-code", QStringLiteral("123 456"));
                        page->submit();
                    }
                });
            }
        });
    });
    return window;
}

} // namespace lumaroq
