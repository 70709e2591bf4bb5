#include "gallery/desktop_gallery.h"

#include "channels/channel_failure.h"
#include "channels/channel_messenger.h"
#include "gallery/gallery_backend.h"
#include "vexarin_ai/bridge/mcp/mcp_session.h"
#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/desktop/desktop_settings_tile.h"
#include "vexarin_ai/features/desktop/qt_desktop_host.h"
#include "vexarin_ai/features/desktop/quick_ask_layer.h"
#include "vexarin_ai/features/settings/desktop_bridge_view.h"
#include "vexarin_kit/session/vexarin_secure_store.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// An application server that starts at once and offers three tools.
class GallerySession : public McpSession {
public:
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<QList<McpTool>> listTools() override
    {
        co_return QList<McpTool> {{QStringLiteral("get_scene_info")}, {QStringLiteral("get_object_info")},
                                  {QStringLiteral("get_viewport_screenshot")}};
    }
    QCoro::Task<McpCallResult> callTool(QString, Json) override { co_return McpCallResult {}; }
    QCoro::Task<> stop() override { co_return; }
};

// Every combination is held by another program.
class TakenHotKeys : public SystemHotKeys {
public:
    QCoro::Task<> registerHotKey(SystemHotKey, std::function<void()>) override
    {
        throw ChannelFailure(QStringLiteral("taken"), QStringLiteral("another program already uses this combination"));
        co_return;
    }
    QCoro::Task<> unregisterHotKey(QString) override { co_return; }
    QCoro::Task<> unregisterAll() override { co_return; }
};

// The real host and controller over the gallery's own window.
QWidget *quickAskPage()
{
    auto *window = new QWidget;
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *chat = new QLabel(QStringLiteral("The chat behind the prompt"));
    chat->setAlignment(Qt::AlignCenter);
    auto *messenger = new ChannelMessenger(window);
    auto store = std::make_shared<VexarinSecureStore>(std::make_shared<InMemorySecureStorage>());
    [](QWidget *window, QWidget *chat, ChannelMessenger *messenger,
       std::shared_ptr<VexarinSecureStore> store) -> QCoro::Task<> {
        std::unique_ptr<QtDesktopHost> host = co_await QtDesktopHost::create(window, *messenger);
        auto *controller = new DesktopController(*host, store, window);
        host.release()->setParent(controller);
        window->layout()->addWidget(new QuickAskLayer(controller, chat, window));
        controller->openQuickAsk();
    }(window, chat, messenger, store);
    return window;
}

QWidget *tilePage(bool failed)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    auto *messenger = new ChannelMessenger(page);
    auto store = std::make_shared<VexarinSecureStore>(std::make_shared<InMemorySecureStorage>());
    [](QWidget *page, ChannelMessenger *messenger, std::shared_ptr<VexarinSecureStore> store,
       bool failed) -> QCoro::Task<> {
        QtDesktopHost::Parts parts;
        if (failed)
            parts.hotKeys = std::make_unique<TakenHotKeys>();
        std::unique_ptr<QtDesktopHost> host = co_await QtDesktopHost::create(page, *messenger, std::move(parts));
        auto *controller = new DesktopController(*host, store, page);
        host.release()->setParent(controller);
        page->layout()->addWidget(new DesktopSettingsTile(*controller, page));
        static_cast<QVBoxLayout *>(page->layout())->addStretch(1);
        if (failed)
            co_await controller->setShortcut(QuickAskShortcut::ctrlSpace);
        else
            co_await controller->setQuickAskEnabled(false);
    }(page, messenger, store, failed);
    return page;
}

QWidget *bridgePage(const QString &state)
{
    auto *page = new QWidget;
    auto *backend = new GalleryBackend(page);
    auto *folder = new QTemporaryDir;
    QObject::connect(page, &QObject::destroyed, [folder] { delete folder; });
    DeviceService::Options options;
    options.sessionFactory = [](const BridgeServerSpec &) { return std::make_shared<GallerySession>(); };
    const bool online = state == QLatin1String("bridge-online");
    options.probe = [online](int) -> QCoro::Task<bool> { co_return online; };
    options.hostName = QStringLiteral("studio-pc");
    DeviceService &service = backend->device({}, std::move(options));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The view is as tall as its content; the settings page scrolls it, and so does this page.
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *padded = new QWidget;
    auto *inside = new QVBoxLayout(padded);
    inside->setContentsMargins(24, 20, 24, 24);
    inside->addWidget(new DesktopBridgeView(service, {.openExternal = [](const QUrl &) {}}, padded));
    inside->addStretch(1);
    scroll->setWidget(padded);
    column->addWidget(scroll);
    [](QPointer<GalleryBackend> backend, DeviceService *service, QString state, QString folder) -> QCoro::Task<> {
        co_await service->restore();
        if (state == QLatin1String("bridge-unpaired") || !backend)
            co_return;
        co_await service->pair();
        if (state == QLatin1String("bridge-paired") || !backend || !service->device())
            co_return;
        if (state == QLatin1String("bridge-running")) {
            // No call of the link answers, so it is still connecting.
            const std::string device = "/api/assistant/devices/" + service->device()->id.toStdString();
            for (const auto &[method, path] : {std::pair {"GET", device + "/calls"}, std::pair {"PUT", device + "/servers"},
                                               std::pair {"POST", device + "/heartbeat"}}) {
                auto never = devservice::ScriptedResponse::json(200, R"({"data":[]})");
                never.delay = std::chrono::hours(1);
                backend->service().queue(method, path, std::move(never));
            }
        }
        co_await service->addWorkspace(folder);
        co_await service->setLocalFilesEnabled(true);
        co_await service->setServerEnabled(QStringLiteral("blender"), true);
        if (state == QLatin1String("bridge-online"))
            co_await service->checkReachability();
    }(backend, &service, state, folder->path());
    return page;
}

} // namespace

QStringList desktopGalleryStates()
{
    return {QStringLiteral("quick-ask"),      QStringLiteral("tile"),           QStringLiteral("tile-failed"),
            QStringLiteral("bridge-unpaired"), QStringLiteral("bridge-paired"), QStringLiteral("bridge-running"),
            QStringLiteral("bridge-online")};
}

QWidget *makeDesktopGalleryPage(const QString &state)
{
    if (state == QLatin1String("quick-ask"))
        return quickAskPage();
    if (state == QLatin1String("tile") || state == QLatin1String("tile-failed"))
        return tilePage(state == QLatin1String("tile-failed"));
    if (desktopGalleryStates().contains(state))
        return bridgePage(state);
    return nullptr;
}

} // namespace lumaroq
