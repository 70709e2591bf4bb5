#pragma once

#include "channels/channel_failure.h"
#include "vexarin_ai/features/desktop/windows_desktop_host.h"

#include <QStringList>

#include <qcoro/qcorotimer.h>

#include <chrono>

#include <functional>
#include <optional>

namespace lumaroq::test {

// A desktop host that records what the controller asks of it and plays a window with a state.
class FakeDesktopHost : public WindowsDesktopHost {
public:
    bool visible = true;
    bool minimized = false;
    bool maximized = false;
    bool focused = true;
    QRect windowBounds {100, 80, 1100, 780};
    std::optional<QRect> workArea = QRect(0, 0, 1920, 1040);
    bool compact = false;

    QStringList log;
    std::optional<TrayLabels> tray;
    std::function<void()> trayOpen, trayNewChat, trayQuit;
    struct Shown {
        QString title;
        QString body;
        std::function<void()> onClick;
    };
    QList<Shown> notifications;
    std::optional<QuickAskShortcut> hotKey;
    std::function<void()> hotKeyAction;
    // The next registrations fail with this failure.
    std::optional<ChannelFailure> registerFailure;
    // Registrations take this long, so that overlapping changes would show.
    std::chrono::milliseconds registerDelay {0};
    // Keys registered now; more than one would be a stray key.
    int registered = 0;
    int mostRegistered = 0;
    std::function<bool()> closeHandler;
    int quits = 0;

    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    bool isMaximized() const override { return maximized; }
    bool isFocused() const override { return focused; }
    QRect bounds() const override { return windowBounds; }
    std::optional<QRect> primaryWorkArea() const override { return workArea; }

    void show() override { visible = true; log << QStringLiteral("show"); }
    void hide() override { visible = false; log << QStringLiteral("hide"); }
    void focus() override { focused = true; log << QStringLiteral("focus"); }
    void restore() override { minimized = false; log << QStringLiteral("restore"); }
    void minimize() override { minimized = true; log << QStringLiteral("minimize"); }
    void maximize() override { maximized = true; visible = true; log << QStringLiteral("maximize"); }
    void unmaximize() override { maximized = false; log << QStringLiteral("unmaximize"); }
    void setBounds(const QRect &bounds) override { windowBounds = bounds; log << QStringLiteral("bounds"); }
    void setCompact(bool on) override
    {
        compact = on;
        log << (on ? QStringLiteral("compact on") : QStringLiteral("compact off"));
    }

    void installTray(const TrayLabels &labels, std::function<void()> onNewChat, std::function<void()> onOpen,
                     std::function<void()> onQuit) override
    {
        ++trayAttempts;
        if (!trayAvailable)
            return;
        tray = labels;
        trayNewChat = std::move(onNewChat);
        trayOpen = std::move(onOpen);
        trayQuit = std::move(onQuit);
    }
    bool hasTray() const override { return tray.has_value(); }
    // Whether the desktop offers a tray now; without one installTray makes none.
    bool trayAvailable = true;
    int trayAttempts = 0;

    QCoro::Task<> notify(QString title, QString body, std::function<void()> onClick) override
    {
        notifications.append({title, body, std::move(onClick)});
        co_return;
    }
    bool notificationsAvailable() const override { return true; }

    QCoro::Task<> registerHotKey(QuickAskShortcut shortcut, std::function<void()> onPressed) override
    {
        log << QStringLiteral("register");
        if (registerDelay.count() > 0)
            co_await QCoro::sleepFor(registerDelay);
        if (registerFailure)
            throw *registerFailure;
        mostRegistered = std::max(mostRegistered, ++registered);
        hotKey = shortcut;
        hotKeyAction = std::move(onPressed);
        co_return;
    }
    QCoro::Task<> unregisterHotKey() override
    {
        log << QStringLiteral("unregister");
        if (hotKey)
            --registered;
        hotKey.reset();
        hotKeyAction = {};
        co_return;
    }

    void onCloseRequest(std::function<bool()> handler) override { closeHandler = std::move(handler); }
    QCoro::Task<> quit() override
    {
        ++quits;
        co_return;
    }
    void setExitRequest(std::function<QCoro::Task<bool>()>) override {}
};

} // namespace lumaroq::test
