#include "vexarin_ai/app/program.h"

#include "vexarin_ai/app/start_up.h"
#include "vexarin_ai/features/chat/answer/open_preview.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"
#include "vexarin_ai/features/side_panel/sandboxed_preview.h"
#include "channels/channel_messenger.h"
#include "vexarin_kit/ui/vexarin_focus_guide.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QUrl>

#include <exception>

namespace lumaroq {
namespace {

// The program's objects live until the process ends.
std::unique_ptr<StartedApp> started;

// A named function: g++ 12 gives a coroutine lambda inside an extern "C" function a clashing name.
QCoro::Task<> start(StartUpSteps steps, QPointer<ArgumentDeepLinks> links,
                    std::function<void(std::function<void(const QString &)>)> receiveLinks)
{
    started = co_await startApp(std::move(steps));
    // Handed-over links are taken once the start-up listens for them; the runner keeps earlier ones.
    if (receiveLinks)
        receiveLinks([links](const QString &link) {
            if (links)
                emit links->link(QUrl(link));
        });
}

} // namespace

void startProgram(const LumaroqAppHost &host, ProgramOptions options)
{
    // Read while the start-up waits for the keyring; the first page asks for them.
    VexarinFonts::registerInBackground();
    auto *links = new ArgumentDeepLinks(host.arguments, QCoreApplication::instance());
    // Tab in reading order and the focused control in view, on every screen from the first.
    VexarinFocusGuide::instance();
    // Before the application object goes, while the objects can still be torn down cleanly.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, links, stopProgram);
    // The application's end of the window channel, linked to the runner's; it lives as long as the
    // process, like the channels' own ends.
    ChannelMessenger *windowChannels = nullptr;
    if (host.windowChannels) {
        windowChannels = new ChannelMessenger;
        ChannelMessenger::link(*windowChannels, *host.windowChannels);
    }
    installSandboxedPreview();
    // Pages opened in the browser hold conversation text: none outlives the run that wrote it.
    try {
        removeLeftoverPreviews(previewFolder(), QDateTime::currentDateTime());
    } catch (const std::exception &) {
        // A folder that cannot be trusted is not read; openPreview refuses it as well.
    }
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, removeWrittenPreviews);
    auto steps = defaultStartUpSteps(links, host.showRoot, {host.window, windowChannels}, options.site);
    start(std::move(steps), links, host.receiveLinks);
}

StartedApp *startedProgram()
{
    return started.get();
}

void stopProgram()
{
    VexarinFonts::waitForBackgroundRegistration();
    if (started)
        delete started->root;
    started.reset();
    // The script engines go with the program, not with the application object: one still loading its bundle or
    // warming up while the application's teardown ran took the process down with it.
    ScriptWorker::closeShared();
}

} // namespace lumaroq
