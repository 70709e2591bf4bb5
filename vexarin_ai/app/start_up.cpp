#include "vexarin_ai/app/start_up.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/app/vexarin_ai_app.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/desktop/qt_desktop_host.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "platform/secure_storage/secure_storage.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_ai/features/update/app_updater.h"
#include "vexarin_kit/fold/vexarin_fold.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "platform/private_temp_folder/private_temp_folder.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcStartUp, "lumaroq.startup")

namespace lumaroq {

UpdaterSettings updaterSettings(const QString &version, const QString &build, const QString &site)
{
    bool ok = false;
    qint64 current = build.toLongLong(&ok, 10);
    if (!ok)
        current = 0;
    return UpdaterSettings {
        .currentBuild = current,
        .versionLabel = version + QLatin1Char('+') + QString::number(current),
        // Installers are run from here: no other user may place or change one.
        .folder = [] { return privateTempFolder(QStringLiteral("Lumaroq updates")); },
        .manifest = QUrl(site + QStringLiteral("/downloads/desktop/windows/latest.json")),
    };
}

UpdaterSettings programUpdaterSettings()
{
    return updaterSettings(QCoreApplication::applicationVersion(), QStringLiteral(LUMAROQ_BUILD_NUMBER),
                           QStringLiteral(LUMAROQ_SERVICE_BASE_URL));
}

ArgumentDeepLinks::ArgumentDeepLinks(QStringList arguments, QObject *parent)
    : DeepLinkSource(parent), m_arguments(std::move(arguments))
{
}

QCoro::Task<std::optional<QUrl>> ArgumentDeepLinks::initialLink()
{
    if (m_arguments.isEmpty())
        co_return std::nullopt;
    const QUrl uri(m_arguments.first());
    if (!uri.isValid() || uri.scheme().isEmpty())
        co_return std::nullopt;
    co_return uri;
}

std::optional<QString> platformLanguage()
{
    const QStringList preferred = QLocale::system().uiLanguages();
    const QLocale first = preferred.isEmpty() ? QLocale::system() : QLocale(preferred.first());
    return QLocale::languageToCode(first.language());
}

QCoro::Task<std::unique_ptr<StartedApp>> startApp(StartUpSteps steps)
{
    auto app = std::make_unique<StartedApp>();
    // 1. The toolkit is bound: the runner made the application before it called us.
    // 2. The updater; any failure leaves the program without one, silently.
    try {
        if (steps.createUpdater)
            app->updater = co_await steps.createUpdater();
    } catch (...) {
        app->updater = nullptr;
    }
    // 3. The desktop integration; without a native window there is none, and a failure is logged.
    try {
        if (steps.createDesktop)
            app->desktop = co_await steps.createDesktop();
    } catch (const std::exception &e) {
        qCDebug(lcStartUp).noquote() << "Desktop integration unavailable: " + QString::fromUtf8(e.what());
        app->desktop = nullptr;
    } catch (...) {
        qCDebug(lcStartUp).noquote() << "Desktop integration unavailable: unknown failure";
        app->desktop = nullptr;
    }
    // 4., 5.
    app->services = steps.services(app->desktop, platformLanguage, app->updater);
    AppServices *services = app->services.get();
    if (app->desktop) {
        // Quit and a close that is not kept in the tray end the program through its exit request,
        // so that the bridge stops first.
        QPointer<AppServices> target(services);
        app->desktop->host().setExitRequest([target]() -> QCoro::Task<bool> {
            if (!target)
                co_return true;
            co_return co_await target->lifecycle().requestExit();
        });
    }
    // A store that cannot be read (no keyring on the machine) leaves the user signed out; the start
    // goes on, since a program that never shows its window tells nobody why.
    try {
        co_await app->services->restore();
    } catch (const std::exception &e) {
        qCWarning(lcStartUp).noquote() << "The saved session could not be read: " + QString::fromUtf8(e.what());
    } catch (...) {
        qCWarning(lcStartUp) << "The saved session could not be read";
    }
    // 6., 7. The links are handled once they come; a failure of either is dropped.
    if (steps.links) {
        QPointer<AppServices> target(services);
        [](QPointer<AppServices> target, QPointer<DeepLinkSource> links) -> QCoro::Task<> {
            std::optional<QUrl> first;
            try {
                first = co_await links->initialLink();
            } catch (...) {
                co_return;
            }
            if (first && target)
                target->handleDeepLink(*first);
        }(target, steps.links);
        QObject::connect(steps.links, &DeepLinkSource::link, services,
                         [services](const QUrl &uri) { services->handleDeepLink(uri); });
    }
    // 8.
    app->root = new VexarinFold(new VexarinAiApp(*services, std::move(steps.gate)), VexarinFoldBridge::none);
    if (steps.showRoot)
        steps.showRoot(app->root);
    // The typesetter takes a while to load: it starts once the first frame is on the screen, unless the program
    // has ended by then (the window may outlive it).
    warmMathAfterFirstFrame(app->root);
    // The window's one snack-bar host, over whatever the root shows: undo offers, confirmations and
    // failures of every page land there.
    QWidget *window = app->root->window();
    if (!VexarinSnackBarHost::of(window))
        new VexarinSnackBarHost(window);
    co_return app;
}

DesktopLabels desktopLabels(const QLocale &locale)
{
    const AppStrings strings = AppStrings::forLocale(locale);
    return DesktopLabels {
        .tray = TrayLabels {strings.appTitle(), strings.trayOpen(), strings.trayNewChat(), strings.trayQuit()},
        .notices = NoticeLabels {
            .appTitle = strings.appTitle(),
            .answerReady = strings.notifyAnswerReady(),
            .taskFinished = strings.notifyTaskFinished(),
            .taskFailed = strings.notifyTaskFailed(),
            .approvalNeeded = [strings](const QString &tool) {
                return strings.notifyApprovalNeeded(tool);
            },
        },
    };
}

QCoro::Task<DesktopController *> createDesktopIntegration(DesktopWindow window)
{
    if (!window.window || !window.channels)
        co_return nullptr;
    std::unique_ptr<QtDesktopHost> host = co_await QtDesktopHost::create(window.window, *window.channels);
    if (!host)
        co_return nullptr;
    // Taken once: a later change of the system's language leaves the tray as it is.
    const QStringList preferred = QLocale::system().uiLanguages();
    const DesktopLabels labels = desktopLabels(preferred.isEmpty() ? QLocale::system() : QLocale(preferred.first()));
    auto store = std::make_shared<VexarinSecureStore>(createSecureStorage());
    auto *controller = new DesktopController(*host, std::move(store));
    // The host lives as long as its controller, which lives until the process ends.
    host.release()->setParent(controller);
    QPointer<DesktopController> self(controller);
    auto starting = controller->start(labels.tray, labels.notices);
    co_await std::move(starting);
    co_return self.data();
}

StartUpSteps defaultStartUpSteps(DeepLinkSource *links, std::function<void(QWidget *)> showRoot,
                                 DesktopWindow window, QString site)
{
    return StartUpSteps {
        .createUpdater = []() -> QCoro::Task<AppUpdater *> {
            // The program has no updater on this platform; its settings are read all the same so
            // that a broken version block shows here first.
            (void)programUpdaterSettings();
            co_return nullptr;
        },
        .createDesktop = [window]() -> QCoro::Task<DesktopController *> {
            co_return co_await createDesktopIntegration(window);
        },
        .services = [site](DesktopController *desktop, VexarinLanguageCallback language, AppUpdater *updater) {
            return std::make_unique<AppServices>(desktop, std::move(language), updater,
                                                 AppServices::Options {.site = site});
        },
        .links = links,
        .showRoot = std::move(showRoot),
        .gate = {},
    };
}

} // namespace lumaroq
