#pragma once

#include <QStringList>

#include <functional>

class QWidget;
namespace lumaroq {
class ChannelMessenger;
}

// What the runner hands the application library's entry point: the program's arguments (the first
// may be the deep link it was started with), its main window and where the application puts its
// root.
struct LumaroqAppHost {
    QStringList arguments;
    // Called once, when the root is ready; the runner places it in its window and shows the window.
    std::function<void(QWidget *root)> showRoot;
    // The runner's top-level window; null where there is none.
    QWidget *window = nullptr;
    // The runner's end of the window channel; the application links its own end to it. Both sides
    // are built from the same channel sources, so one end may drive the other.
    lumaroq::ChannelMessenger *windowChannels = nullptr;
    // Links that later starts of the program handed over. The application sets its receiver once;
    // links that came before that are delivered to it then, in order. Null where nothing forwards.
    std::function<void(std::function<void(const QString &link)> receiver)> receiveLinks;
};

// The one function the application library exports.
using LumaroqAppEntry = bool (*)(LumaroqAppHost *host);
inline constexpr const char *lumaroqAppEntryName = "lumaroq_app_main";
