#include "vexarin_ai/app/app_services.h"

#include "vexarin_ai/api/http_transport.h"
#include "vexarin_ai/app/terms_renewal.h"
#include "vexarin_ai/features/update/app_updater.h"
#include "vexarin_ai/ui/external_link.h"
#include "vexarin_ai/ui/product_mark.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/not_opened_notice.h"
#include "platform/secure_storage/secure_storage.h"
#include "platform/url_launcher/url_launcher.h"

#include <QLocale>
#include <QUrlQuery>

namespace lumaroq {

namespace {

const char *const modeNames[] = {"system", "light", "dark"};

} // namespace

QString themeModeName(ThemeMode mode)
{
    return QString::fromLatin1(modeNames[int(mode)]);
}

AppServices::AppServices(DesktopController *desktop, VexarinLanguageCallback language, AppUpdater *updater,
                         Options options, QObject *parent)
    : QObject(parent), m_updater(updater), m_desktop(desktop)
{
    // 1. The observable values start empty and the theme as the system's; the opener comes first
    // because the account configuration hands it on.
    m_launchUrl = options.launchUrl;
    if (!m_launchUrl)
        m_launchUrl = lumaroq::launchUrl;
    // 2.
    m_site = options.site.isEmpty() ? QStringLiteral(LUMAROQ_SERVICE_BASE_URL) : options.site;
    while (m_site.endsWith(QLatin1Char('/')))
        m_site.chop(1);
    // 3.
    m_http = std::make_unique<QNetworkAccessManager>();
    m_transport = httpTransport(*m_http);
    // 4.
    QPointer<AppServices> self(this);
    m_authConfig = VexarinAuthConfig {
        .site = m_site,
        .productName = QStringLiteral("Lumaroq"),
        .mark = [](QWidget *parent) -> QWidget * { return new ProductMark(40, QColor(Qt::white), parent); },
        .googleIosClientId = std::nullopt,
        .authPath = QStringLiteral("api/vexarin/auth"),
        .deviceName = QStringLiteral("mobile"),
        .openUrl = [self](QUrl uri) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->openExternal(std::move(uri));
        },
    };
    // 5.
    m_store = std::make_shared<VexarinSecureStore>(options.storage ? std::move(options.storage) : createSecureStorage());
    // 6.
    m_session = std::make_unique<VexarinSession>(VexarinSession::Options {.store = m_store});
    m_drafts = std::make_unique<ComposerDrafts>(*m_session);
    // 7. The refresh reads the account controller when it runs, since the controller is made after
    // the client it needs.
    m_client = std::make_unique<VexarinApiClient>(
        m_site + QStringLiteral("/api"), *m_session, m_transport,
        VexarinApiClient::Options {
            .language = std::move(language),
            .refresh = [self](VexarinCredentialPtr credential) -> QCoro::Task<VexarinCredentialPtr> {
                if (!self || !self->m_auth)
                    co_return VexarinCredentialPtr();
                auto api = self->m_auth->api();
                co_return co_await api->refresh(std::move(credential));
            },
        });
    // 8.
    m_auth = VexarinAuthController::create([](const VexarinAuthSigned &outcome) { return outcome.userId(); },
                                           *m_client, m_authConfig, *m_session, m_store, this);
    m_auth->attachServerLogout();
    // 9.
    TermsPrompt prompt = options.termsPrompt;
    if (!prompt) {
        prompt = [self](AssistantTermsRequired failure) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await promptTermsRenewal(*self->m_auth, self->m_authConfig, self->m_navigator.data(),
                                                  *self->m_session, std::move(failure));
        };
    }
    m_termsGate = std::make_unique<TermsGate>(std::move(prompt));
    // 10.
    m_api = std::make_unique<AssistantApi>(*m_client, *m_http, *m_termsGate);
    m_lifecycle = std::make_unique<AppLifecycle>();
    if (m_updater)
        m_updater->setLifecycle(m_lifecycle.get());
}

AppServices::~AppServices() = default;

void AppServices::setNavigator(VexarinNavigator *navigator)
{
    m_navigator = navigator;
}

QCoro::Task<bool> AppServices::openExternal(QUrl uri)
{
    QPointer<AppServices> self(this);
    // The rule decides what goes (and logs what it refuses); the launcher, which answers later, opens it.
    std::optional<QUrl> target;
    lumaroq::openExternal(uri, [&target](const QUrl &allowed) {
        target = allowed;
        return true;
    });
    bool opened = false;
    if (target) {
        auto launching = m_launchUrl(*target);
        opened = co_await std::move(launching);
    }
    // Nobody else would say it: a page that waits for the browser would wait for nothing.
    if (target && !opened && self && self->m_navigator)
        tellNotOpened(self->m_navigator, AppStrings::forLocale(QLocale()), *target);
    co_return opened;
}

void AppServices::clearPasswordReset()
{
    if (!m_passwordReset)
        return;
    m_passwordReset.reset();
    emit passwordResetChanged();
}

QCoro::Task<> AppServices::restore()
{
    co_await m_session->restore();
    co_await restoreThemeMode();
}

QCoro::Task<> AppServices::restoreThemeMode()
{
    std::optional<QString> stored;
    try {
        const QString key = QString::fromLatin1(themeModeKey);
        stored = co_await m_store->read(key);
    } catch (const std::exception &) {
        co_return;
    }
    ThemeMode mode = ThemeMode::system;
    for (const ThemeMode candidate : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (stored && *stored == themeModeName(candidate)) {
            mode = candidate;
            break;
        }
    }
    setThemeModeValue(mode);
}

QCoro::Task<> AppServices::setThemeMode(ThemeMode mode)
{
    setThemeModeValue(mode);
    try {
        const QString key = QString::fromLatin1(themeModeKey);
        const QString name = themeModeName(mode);
        co_await m_store->write(key, name);
    } catch (const std::exception &) {
    }
}

void AppServices::setThemeModeValue(ThemeMode mode)
{
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    emit themeModeChanged();
}

std::optional<QString> AppServices::signedInAccountId() const
{
    const auto credential = m_session->credential();
    if (!credential || !credential->accountId)
        return std::nullopt;
    return credential->accountId;
}

QString AppServices::welcomeKey(const QString &accountId)
{
    return QString::fromLatin1(welcomeSeenPrefix) + accountId;
}

QCoro::Task<bool> AppServices::welcomeSeen()
{
    const auto account = signedInAccountId();
    if (!account)
        co_return true;
    try {
        const QString key = welcomeKey(*account);
        const auto stored = co_await m_store->read(key);
        co_return stored && *stored == QLatin1String("1");
    } catch (const std::exception &) {
        co_return true;
    }
}

QCoro::Task<> AppServices::markWelcomeSeen()
{
    const auto account = signedInAccountId();
    if (!account)
        co_return;
    try {
        const QString key = welcomeKey(*account);
        const QString seen = QStringLiteral("1");
        co_await m_store->write(key, seen);
    } catch (const std::exception &) {
    }
}

std::optional<bool> AppServices::hasPassword() const
{
    const auto &signedIn = m_auth->lastSigned();
    if (!signedIn || !signedIn->user.is_object())
        return std::nullopt;
    const auto it = signedIn->user.find("has_password");
    if (it == signedIn->user.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

bool AppServices::handleDeepLink(const QUrl &uri)
{
    if (uri.scheme() != QLatin1String("vexarin-ai"))
        return false;
    const QUrlQuery query(uri);
    const auto field = [&query](const char *name) -> std::optional<QString> {
        const QString key = QString::fromLatin1(name);
        if (!query.hasQueryItem(key))
            return std::nullopt;
        return query.queryItemValue(key, QUrl::FullyDecoded);
    };
    const QString host = uri.host();
    if (host == QLatin1String("connections") && uri.path().startsWith(QLatin1String("/done"))) {
        const QString status = field("status").value_or(QString());
        const ConnectionResult result = status == QLatin1String("connected") ? ConnectionResult::connected
                                        : status == QLatin1String("denied")  ? ConnectionResult::denied
                                                                             : ConnectionResult::failed;
        m_connectionReturn = std::make_shared<const ConnectionReturn>(
            ConnectionReturn {.server = field("server").value_or(QString()), .result = result});
        emit connectionReturnChanged();
        return true;
    }
    if (host == QLatin1String("reset")) {
        const auto token = field("token");
        if (!token || token->isEmpty())
            return false;
        m_passwordReset = std::make_shared<const PasswordResetLink>(PasswordResetLink {.token = *token, .email = field("email")});
        emit passwordResetChanged();
        return true;
    }
    return false;
}

} // namespace lumaroq
