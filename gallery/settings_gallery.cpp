#include "gallery/settings_gallery.h"

#include "gallery/gallery_backend.h"

#include "channels/channel_messenger.h"
#include "devservice/update_routes.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/desktop/qt_desktop_host.h"
#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/features/settings/settings_screen.h"
#include "vexarin_ai/features/update/app_updater.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

std::optional<SettingsSection> wideSection(const QString &state)
{
    if (!state.startsWith(QLatin1String("wide-")))
        return std::nullopt;
    const QString name = state.mid(5).remove(u'-');
    for (SettingsSection s : {SettingsSection::account, SettingsSection::assistant, SettingsSection::appearance,
                              SettingsSection::desktop, SettingsSection::desktopBridge})
        if (settingsSectionName(s).toLower() == name)
            return s;
    return std::nullopt;
}

QCoro::Task<> fill(QPointer<QWidget> window, ChannelMessenger *messenger, QString state)
{
    auto store = std::make_shared<VexarinSecureStore>(std::make_shared<InMemorySecureStorage>());
    std::unique_ptr<QtDesktopHost> host = co_await QtDesktopHost::create(window, *messenger);
    if (!window)
        co_return;
    auto *desktop = new DesktopController(*host, store, window);
    host.release()->setParent(desktop);

    // The updater reads a manifest of its own build: up to date.
    static devservice::DevService stand;
    static const auto updates = devservice::installUpdateRoutes(stand);
    if (stand.port() == 0 && !stand.start())
        co_return;
    devservice::setUpdateManifest(stand, *updates,
                                  R"({"version":"1.4.0","build":37,"windows":{"url":")" + stand.baseUrl()
                                      + devservice::installerFolderPath + R"(Lumaroq-Setup-1.4.0+37.exe","sha256":")"
                                      + std::string(64, '0') + R"("}})");
    auto *updater = new AppUpdater(
        UpdaterSettings {
            .currentBuild = 37,
            .versionLabel = QStringLiteral("1.4.0+37"),
            .folder = [] { return QDir::tempPath() + QStringLiteral("/lumaroq-gallery-settings"); },
            .manifest = QUrl(QString::fromStdString(stand.baseUrl() + devservice::updateManifestPath)),
        },
        AppUpdater::Options {.period = std::chrono::milliseconds(0), .loopbackHttp = true}, window);
    (void)updater->check();
    auto *backend = new GalleryBackend(window, desktop, updater);

    AssistantApi &api = backend->services().api();
    for (const char *note : {"I prefer answers in British English.", "My studio renders with Cycles on a GPU.",
                             "Keep code samples short and commented."})
        co_await api.createMemory(QString::fromUtf8(note));
    if (!window)
        co_return;

    auto *me = new MeController(api, window);
    co_await me->refresh();
    if (!window)
        co_return;
    DeviceService &device = backend->device({});
    co_await device.restore();
    if (!window)
        co_return;

    auto *navigator = new VexarinNavigator(window);
    window->layout()->addWidget(navigator);
    (void)navigator->push(new QLabel(QStringLiteral("home")));
    SettingsContext context {backend->services()};
    context.me = me;
    context.models = new ModelsController(api, window);
    context.device = &device;
    auto *screen = new SettingsScreen(context);
    (void)navigator->push(screen);
    new VexarinSnackBarHost(window);
    const std::optional<SettingsSection> section = wideSection(state);
    const bool page = state == QLatin1String("narrow-page");
    // Once the page has its width, so that it knows its layout.
    QTimer::singleShot(100, screen, [screen, section, page] {
        if (section)
            screen->choose(*section);
        else if (page)
            screen->choose(SettingsSection::account);
    });
}

} // namespace

QStringList settingsGalleryStates()
{
    return {QStringLiteral("wide-account"), QStringLiteral("wide-assistant"), QStringLiteral("wide-appearance"),
            QStringLiteral("wide-desktop"), QStringLiteral("wide-desktop-bridge"), QStringLiteral("narrow"),
            QStringLiteral("narrow-page")};
}

QSize settingsGallerySize(const QString &state)
{
    return state.startsWith(QLatin1String("narrow")) ? QSize(560, 860) : QSize(1200, 860);
}

QWidget *makeSettingsGalleryPage(const QString &state)
{
    if (!settingsGalleryStates().contains(state))
        return nullptr;
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    (void)fill(window, new ChannelMessenger(window), state);
    return window;
}

} // namespace lumaroq
