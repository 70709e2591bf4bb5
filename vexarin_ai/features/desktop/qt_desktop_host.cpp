#include "vexarin_ai/features/desktop/qt_desktop_host.h"

#include "channels/channel_failure.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/product_mark.h"
#include "vexarin_kit/api/vexarin_api_client.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

namespace lumaroq {

QString QtDesktopHost::trayIconFileIn(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("data/assets/tray/app_icon.ico"));
}

QIcon QtDesktopHost::trayImage(const QString &file)
{
    QIcon icon(file);
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    // Without the icon file the tray still shows the product's mark.
    QIcon drawn;
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        ProductMark::paint(&painter, QRectF(0, 0, size, size), QColor(ProductMark::accentColour));
        painter.end();
        drawn.addPixmap(pixmap);
    }
    return drawn;
}

QtDesktopHost::QtDesktopHost(QWidget *window, ChannelMessenger &messenger, Parts parts)
    : m_window(window),
      m_channel(QString::fromLatin1(windowChannel), messenger),
      m_hotKeys(parts.hotKeys ? std::move(parts.hotKeys) : createSystemHotKeys()),
      m_notifications(parts.notifications ? std::move(parts.notifications) : createDesktopNotifications()),
      m_trayIconFile(parts.trayIconFile.isEmpty() ? trayIconFileIn(QCoreApplication::applicationDirPath())
                                                  : parts.trayIconFile),
      m_exitLimit(parts.exitLimit)
{
}

QtDesktopHost::~QtDesktopHost()
{
    m_channel.setMethodCallHandler({});
    delete m_trayIcon;
    delete m_menu;
}

QCoro::Task<std::unique_ptr<QtDesktopHost>> QtDesktopHost::create(QWidget *window, ChannelMessenger &messenger,
                                                                  Parts parts)
{
    if (!window)
        co_return std::unique_ptr<QtDesktopHost>();
    std::unique_ptr<QtDesktopHost> host(new QtDesktopHost(window, messenger, std::move(parts)));
    try {
        co_await host->m_hotKeys->unregisterAll();
    } catch (...) {
    }
    co_return host;
}

QCoro::Task<bool> QtDesktopHost::setUpNotifications()
{
    QPointer<QtDesktopHost> self(this);
    bool available = false;
    try {
        available = co_await m_notifications->setUp(QStringLiteral("Lumaroq"));
    } catch (...) {
        available = false;
    }
    if (self)
        m_notificationsAvailable = available;
    co_return available;
}

bool QtDesktopHost::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool QtDesktopHost::isMinimized() const
{
    return m_window && m_window->isMinimized();
}

bool QtDesktopHost::isMaximized() const
{
    return m_window && m_window->isMaximized();
}

bool QtDesktopHost::isFocused() const
{
    return m_window && m_window->isActiveWindow();
}

QRect QtDesktopHost::bounds() const
{
    return m_window ? m_window->geometry() : QRect();
}

std::optional<QRect> QtDesktopHost::primaryWorkArea() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

void QtDesktopHost::show()
{
    if (m_window)
        m_window->show();
}

void QtDesktopHost::hide()
{
    if (m_window)
        m_window->hide();
}

void QtDesktopHost::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

void QtDesktopHost::restore()
{
    if (m_window)
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
}

void QtDesktopHost::minimize()
{
    if (m_window)
        m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
}

void QtDesktopHost::maximize()
{
    if (m_window)
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void QtDesktopHost::unmaximize()
{
    if (m_window)
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
}

void QtDesktopHost::setBounds(const QRect &bounds)
{
    if (!m_window)
        return;
    if (m_limits)
        // Not resizable while compact: the size is the one set here.
        m_window->setFixedSize(bounds.size());
    m_window->setGeometry(bounds);
}

void QtDesktopHost::setCompact(bool on)
{
    if (!m_window || on == m_limits.has_value())
        return;
    const bool visible = m_window->isVisible();
    Qt::WindowFlags flags = m_window->windowFlags();
    if (on) {
        // The window's usual minimum size would keep the compact window from being small.
        m_limits = std::pair {m_window->minimumSize(), m_window->maximumSize()};
        m_window->setFixedSize(m_window->size());
        flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    } else {
        m_window->setMinimumSize(m_limits->first);
        m_window->setMaximumSize(m_limits->second);
        m_limits.reset();
        flags &= ~(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    // Changing the flags hides the window; it stays as it was.
    m_window->setWindowFlags(flags);
    if (visible)
        m_window->show();
}

void QtDesktopHost::installTray(const TrayLabels &labels, std::function<void()> onNewChat,
                                std::function<void()> onOpen, std::function<void()> onQuit)
{
    if (m_trayIcon || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    auto *icon = new QSystemTrayIcon(trayImage(m_trayIconFile));
    icon->setToolTip(labels.tooltip);
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("tray-menu"));
    QAction *open = m_menu->addAction(labels.open);
    open->setObjectName(QStringLiteral("tray-open"));
    QAction *newChat = m_menu->addAction(labels.newChat);
    newChat->setObjectName(QStringLiteral("tray-new-chat"));
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(labels.quit);
    quit->setObjectName(QStringLiteral("tray-quit"));
    QObject::connect(open, &QAction::triggered, this, [onOpen] { if (onOpen) onOpen(); });
    QObject::connect(newChat, &QAction::triggered, this, [onNewChat] { if (onNewChat) onNewChat(); });
    QObject::connect(quit, &QAction::triggered, this, [onQuit] { if (onQuit) onQuit(); });
    icon->setContextMenu(m_menu);
    QObject::connect(icon, &QSystemTrayIcon::activated, this, [onOpen](QSystemTrayIcon::ActivationReason reason) {
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && onOpen)
            onOpen();
    });
    icon->setVisible(true);
    m_trayIcon = icon;
}

QCoro::Task<> QtDesktopHost::notify(QString title, QString body, std::function<void()> onClick)
{
    if (!m_notificationsSetUp.isValid())
        m_notificationsSetUp = VexarinSharedFuture<bool>::start(setUpNotifications());
    QPointer<QtDesktopHost> self(this);
    const VexarinSharedFuture<bool> setUp = m_notificationsSetUp;
    const bool available = co_await setUp;
    if (!self || !available)
        co_return;
    DesktopNotification notification {VexarinApiClient::newIdempotencyKey(), std::move(title), std::move(body), false};
    auto showing = m_notifications->show(std::move(notification), std::move(onClick), {});
    co_await std::move(showing);
}

QCoro::Task<> QtDesktopHost::registerHotKey(QuickAskShortcut shortcut, std::function<void()> onPressed)
{
    const QuickAskShortcutInfo &info = quickAskShortcutInfo(shortcut);
    SystemHotKey key {VexarinApiClient::newIdempotencyKey(), info.ctrl, info.alt, info.shift};
    const QString id = key.id;
    QPointer<QtDesktopHost> self(this);
    auto registering = m_hotKeys->registerHotKey(std::move(key), std::move(onPressed));
    co_await std::move(registering);
    if (self)
        m_hotKey = id;
}

QCoro::Task<> QtDesktopHost::unregisterHotKey()
{
    const std::optional<QString> id = std::exchange(m_hotKey, std::nullopt);
    if (id) {
        auto unregistering = m_hotKeys->unregisterHotKey(*id);
        co_await std::move(unregistering);
    }
}

void QtDesktopHost::onCloseRequest(std::function<bool()> handler)
{
    QPointer<QtDesktopHost> self(this);
    m_channel.setMethodCallHandler([self, handler](ChannelMethodCall call) -> QCoro::Task<ChannelReply> {
        if (call.method != QLatin1String("closeRequested"))
            co_return ChannelReply::notImplemented();
        const bool handled = handler ? handler() : false;
        if (!handled && self)
            detach(self->quit());
        co_return ChannelReply::success();
    });
    // A hidden window must not end the program: it ends through quit() only.
    QApplication::setQuitOnLastWindowClosed(false);
    m_closeHandled = true;
    interceptClose(true);
}

void QtDesktopHost::interceptClose(bool on)
{
    detach([](MethodChannel channel, bool on) -> QCoro::Task<> {
        try {
            co_await channel.invokeMethod(QStringLiteral("setInterceptClose"), on);
        } catch (...) {
            qCDebug(lcDesktop) << "The runner does not intercept the window's close";
        }
    }(m_channel, on));
}

namespace {

// Switches the runner's interception off, then asks the exit request; whether the program may end.
QCoro::Task<bool> askToEnd(MethodChannel channel, QtDesktopHost::ExitRequest request)
{
    try {
        co_await channel.invokeMethod(QStringLiteral("setInterceptClose"), false);
    } catch (...) {
    }
    if (!request)
        co_return true;
    try {
        co_return co_await request();
    } catch (...) {
        co_return true;
    }
}

} // namespace

QCoro::Task<> QtDesktopHost::quit()
{
    QPointer<QtDesktopHost> self(this);
    if (m_trayIcon)
        m_trayIcon->hide();
    // Bounded whatever the runner and the exit handlers do: a program whose window is gone, with no tray to
    // come back from, must not go on running unseen because a part never finished its work.
    const auto asked = VexarinSharedFuture<bool>::start(askToEnd(m_channel, m_exitRequest));
    const bool answered = co_await asked.waitFor(m_exitLimit);
    if (!self)
        co_return;
    bool go = true;
    if (answered)
        go = co_await asked;
    else
        qCWarning(lcDesktop).noquote()
            << QStringLiteral("The program's parts did not finish within %1 ms; it ends all the same")
                   .arg(m_exitLimit.count());
    if (go) {
        QCoreApplication::quit();
        co_return;
    }
    // Refused: the program goes on as before, and the next close asks again instead of only hiding the window.
    if (m_closeHandled)
        interceptClose(true);
}

} // namespace lumaroq
