#pragma once

#include "channels/channel_messenger.h"
#include "channels/method_channel.h"
#include "platform/desktop/desktop_notifications.h"
#include "platform/desktop/system_hot_keys.h"
#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_ai/features/desktop/windows_desktop_host.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace lumaroq {

// The desktop host over Qt: the runner's window as the main window, QSystemTrayIcon for the tray
// (present where a tray host runs), the platform's hot keys and notifications, and the window
// channel to the runner for close interception. What a machine lacks is simply missing.
class QtDesktopHost : public QObject, public WindowsDesktopHost {
    Q_OBJECT
public:
    using ExitRequest = std::function<QCoro::Task<bool>()>;

    struct Parts {
        // None: the platform's own.
        std::unique_ptr<SystemHotKeys> hotKeys;
        std::unique_ptr<DesktopNotifications> notifications;
        // The icon file of the tray. Empty: trayIconFileIn the program's folder.
        QString trayIconFile;
        // How long quit() waits for the runner and the exit request before the program ends anyway: longer
        // than the bridge's own stop takes (2 s for a server to leave, then 5 s for commands to settle).
        std::chrono::milliseconds exitLimit = std::chrono::seconds(15);
    };

    static constexpr const char *windowChannel = "vexarin_ai/window";

    // The tray's image in the asset folder of data/ in the program's folder (the build places it there).
    static QString trayIconFileIn(const QString &programFolder);
    // The tray's image, read from the file; the product's mark drawn when the file gives none.
    static QIcon trayImage(const QString &file);

    // None without a window. Clears every hot key left from an earlier run; a failure only leaves
    // the hot keys off. Notifications are set up with the first notice, so that the notification
    // service is not asked for at start. The messenger is the application's end of the link to the
    // runner.
    static QCoro::Task<std::unique_ptr<QtDesktopHost>> create(QWidget *window, ChannelMessenger &messenger,
                                                              Parts parts);
    static QCoro::Task<std::unique_ptr<QtDesktopHost>> create(QWidget *window, ChannelMessenger &messenger)
    {
        return create(window, messenger, Parts());
    }
    ~QtDesktopHost() override;

    void setExitRequest(ExitRequest request) override { m_exitRequest = std::move(request); }

    bool isVisible() const override;
    bool isMinimized() const override;
    bool isMaximized() const override;
    bool isFocused() const override;
    QRect bounds() const override;
    std::optional<QRect> primaryWorkArea() const override;
    void show() override;
    void hide() override;
    void focus() override;
    void restore() override;
    void minimize() override;
    void maximize() override;
    void unmaximize() override;
    void setBounds(const QRect &bounds) override;
    void setCompact(bool on) override;

    void installTray(const TrayLabels &labels, std::function<void()> onNewChat, std::function<void()> onOpen,
                     std::function<void()> onQuit) override;
    bool hasTray() const override { return m_trayIcon != nullptr; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *trayMenu() const { return m_menu; }

    QCoro::Task<> notify(QString title, QString body, std::function<void()> onClick) override;
    // Whether the first notice found the notification service; false until a notice was sent.
    bool notificationsAvailable() const override { return m_notificationsAvailable; }

    QCoro::Task<> registerHotKey(QuickAskShortcut shortcut, std::function<void()> onPressed) override;
    QCoro::Task<> unregisterHotKey() override;
    const std::optional<QString> &hotKeyId() const { return m_hotKey; }

    void onCloseRequest(std::function<bool()> handler) override;
    QCoro::Task<> quit() override;

private:
    QtDesktopHost(QWidget *window, ChannelMessenger &messenger, Parts parts);
    QCoro::Task<bool> setUpNotifications();
    // Tells the runner, without waiting for its answer.
    void interceptClose(bool on);

    QPointer<QWidget> m_window;
    MethodChannel m_channel;
    std::unique_ptr<SystemHotKeys> m_hotKeys;
    std::unique_ptr<DesktopNotifications> m_notifications;
    QString m_trayIconFile;
    std::chrono::milliseconds m_exitLimit;
    // Whether a close handler took over the window's close.
    bool m_closeHandled = false;
    // Started by the first notice; every notice waits for it.
    VexarinSharedFuture<bool> m_notificationsSetUp;
    bool m_notificationsAvailable = false;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_menu = nullptr;
    std::optional<QString> m_hotKey;
    ExitRequest m_exitRequest;
    // The window's size limits from before compact mode, given back when it ends.
    std::optional<std::pair<QSize, QSize>> m_limits;
};

} // namespace lumaroq
