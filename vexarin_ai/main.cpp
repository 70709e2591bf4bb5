// The application library's entry point: starts the program inside the runner's application.
#include "vexarin_ai/app/app_entry.h"
#include "vexarin_ai/app/start_up.h"
#include "vexarin_ai/features/side_panel/sandboxed_preview.h"
#include "channels/channel_messenger.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

namespace {

// The program's objects live until the process ends.
std::unique_ptr<lumaroq::StartedApp> started;

// A named function: g++ 12 gives a coroutine lambda inside an extern "C" function a clashing name.
QCoro::Task<> start(lumaroq::StartUpSteps steps, QPointer<lumaroq::ArgumentDeepLinks> links,
                    std::function<void(std::function<void(const QString &)>)> receiveLinks)
{
    started = co_await lumaroq::startApp(std::move(steps));
    // Handed-over links are taken once the start-up listens for them; the runner keeps earlier ones.
    if (receiveLinks)
        receiveLinks([links](const QString &link) {
            if (links)
                emit links->link(QUrl(link));
        });
}

void shutDown()
{
    // The root goes first, since its views listen to the objects of the composition root.
    if (started)
        delete started->root;
    started.reset();
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool lumaroq_app_main(LumaroqAppHost *host)
{
    if (!host || !QCoreApplication::instance())
        return false;
    auto *links = new lumaroq::ArgumentDeepLinks(host->arguments, QCoreApplication::instance());
    // Before the application object goes, while the objects can still be torn down cleanly.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, shutDown);
    // The application's end of the window channel, linked to the runner's; it lives as long as the
    // process, like the channels' own ends.
    lumaroq::ChannelMessenger *windowChannels = nullptr;
    if (host->windowChannels) {
        windowChannels = new lumaroq::ChannelMessenger;
        lumaroq::ChannelMessenger::link(*windowChannels, *host->windowChannels);
    }
    lumaroq::installSandboxedPreview();
    auto steps = lumaroq::defaultStartUpSteps(links, host->showRoot, {host->window, windowChannels});
    start(std::move(steps), links, host->receiveLinks);
    return true;
}
