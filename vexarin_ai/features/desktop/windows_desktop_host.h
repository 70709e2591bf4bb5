#pragma once

#include <QRect>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumaroq {

// The system-wide quick-ask shortcuts; the key is always Space. The order is the settings' order.
enum class QuickAskShortcut { altSpace, ctrlSpace, ctrlShiftSpace, ctrlAltSpace };

struct QuickAskShortcutInfo {
    QuickAskShortcut value;
    const char *id;    // stored
    const char *label; // shown
    bool ctrl;
    bool alt;
    bool shift;
};

// All four, in order.
const QList<QuickAskShortcutInfo> &quickAskShortcuts();
const QuickAskShortcutInfo &quickAskShortcutInfo(QuickAskShortcut shortcut);
// The first shortcut whose id equals the text exactly; anything else gives Alt+Space.
QuickAskShortcut parseQuickAskShortcut(const std::optional<QString> &id);

// The tray's texts, taken once at start in the platform's language.
struct TrayLabels {
    QString tooltip;
    QString open;
    QString newChat;
    QString quit;
};

// The thin layer between the desktop controller and the platform: the main window, the tray icon
// and its menu, the primary display, the system-wide hot key, desktop notifications, the window
// channel's close interception and the program's request to end. It decides nothing; every policy
// is the controller's. Each piece may be missing on a machine, and the program runs without it.
//
// All calls come from the event loop, and every callback (menu and icon clicks, hot-key presses,
// notification clicks, close requests) is delivered there too.
class WindowsDesktopHost {
public:
    virtual ~WindowsDesktopHost() = default;

    // The main window. Bounds and work area are in the window system's own units.
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isFocused() const = 0;
    virtual QRect bounds() const = 0;
    // None when no primary display is known.
    virtual std::optional<QRect> primaryWorkArea() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    // To the front, with keyboard focus.
    virtual void focus() = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void setBounds(const QRect &bounds) = 0;
    // On: frameless, always on top, not resizable; off: the reverse.
    virtual void setCompact(bool on) = 0;

    // A tray icon with the tooltip and a menu of Open, New chat, a separator and Quit; a left click
    // on the icon opens. Without a tray on this machine nothing happens.
    virtual void installTray(const TrayLabels &labels, std::function<void()> onNewChat, std::function<void()> onOpen,
                             std::function<void()> onQuit) = 0;
    virtual bool hasTray() const = 0;

    // Shows a desktop notification with sound; onClick runs when the user clicks it. Does nothing
    // when notifications could not be set up.
    virtual QCoro::Task<> notify(QString title, QString body, std::function<void()> onClick) = 0;
    virtual bool notificationsAvailable() const = 0;

    // Registers the shortcut system-wide; each registration has an identifier of its own. A
    // failure of the platform (a combination another program holds, no way to grab keys here) is
    // thrown as a ChannelFailure.
    virtual QCoro::Task<> registerHotKey(QuickAskShortcut shortcut, std::function<void()> onPressed) = 0;
    // Unregisters the registered shortcut, when there is one.
    virtual QCoro::Task<> unregisterHotKey() = 0;

    // From now on a close of the main window only asks the handler: true means it was handled;
    // false ends the program through quit().
    virtual void onCloseRequest(std::function<bool()> handler) = 0;
    // Hides the tray icon, switches close interception off and asks the program to end; the exit
    // request runs the program's exit handlers (the bridge stops there) first, and may be refused:
    // then closing is intercepted again, as before. The wait for the runner and the handlers is
    // bounded: past it the program ends whatever they do.
    virtual QCoro::Task<> quit() = 0;
    // How quit() asks the program to end (true lets it end); given once the program's lifecycle
    // exists. Until then quit() just ends.
    virtual void setExitRequest(std::function<QCoro::Task<bool>()> request) = 0;
};

} // namespace lumaroq
