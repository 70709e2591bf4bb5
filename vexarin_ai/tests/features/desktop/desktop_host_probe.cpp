// Drives the Qt desktop host against a real session: a session bus with a notification daemon
// (dunst, started and ended here) and a tray host (a StatusNotifierWatcher of our own) on an X
// server. Prints one line per check; exits 0 when every check held. Run inside
// scripts/with-session.sh --xvfb.
#include "channels/channel_messenger.h"
#include "channels/method_channel.h"
#include "vexarin_ai/features/desktop/qt_desktop_host.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

using namespace lumaroq;

namespace {

// What a desktop's tray host offers on the bus; Qt shows its tray icon only when one is there.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return {}; }
    // Read from the probe's thread while the watcher answers on its own.
    std::atomic<int> registered {0};

public slots:
    void RegisterStatusNotifierItem(const QString &) { ++registered; }
    void RegisterStatusNotifierHost(const QString &) {}
};

int failures = 0;

void check(bool ok, const char *what)
{
    std::printf("%s %s\n", ok ? "OK" : "FAIL", what);
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

template<typename Predicate>
bool waitFor(Predicate predicate, int ms = 20000)
{
    QElapsedTimer since;
    since.start();
    while (!predicate() && since.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return predicate();
}

QString dunstctl(const QStringList &arguments)
{
    QProcess ctl;
    ctl.start(QStringLiteral("dunstctl"), arguments);
    ctl.waitForFinished(20000);
    return QString::fromUtf8(ctl.readAllStandardOutput()).trimmed();
}

QCoro::Task<> run(QWidget *window, ChannelMessenger &app, ChannelMessenger &runner, StatusNotifierWatcher &watcher)
{
    QList<QVariant> intercept;
    MethodChannel(QString::fromLatin1(QtDesktopHost::windowChannel), runner)
        .setMethodCallHandler([&intercept](ChannelMethodCall call) -> QCoro::Task<ChannelReply> {
            intercept.append(call.arguments);
            co_return ChannelReply::success();
        });

    std::unique_ptr<QtDesktopHost> host = co_await QtDesktopHost::create(window, app);
    check(host != nullptr, "host made over the window");
    if (!host)
        co_return;
    check(!host->notificationsAvailable(), "the notification service is not asked for before a notice");

    bool opened = false, newChat = false, quitAsked = false;
    host->installTray(TrayLabels {QStringLiteral("Lumaroq"), QStringLiteral("Open Lumaroq"), QStringLiteral("New chat"),
                                  QStringLiteral("Quit")},
                      [&newChat] { newChat = true; }, [&opened] { opened = true; }, [&quitAsked] { quitAsked = true; });
    check(host->hasTray() && host->trayIcon()->isVisible(), "tray icon shown");
    check(host->trayIcon() && host->trayIcon()->toolTip() == QLatin1String("Lumaroq"), "tray tooltip");
    QStringList entries;
    if (host->trayMenu())
        for (QAction *action : host->trayMenu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    check(entries == QStringList({QStringLiteral("Open Lumaroq"), QStringLiteral("New chat"), QStringLiteral("-"),
                                  QStringLiteral("Quit")}),
          "tray menu: Open, New chat, separator, Quit");
    check(waitFor([&] { return watcher.registered > 0; }), "tray item registered with the tray host");
    if (!host->hasTray())
        co_return;
    emit host->trayIcon()->activated(QSystemTrayIcon::Trigger);
    check(opened, "a click on the icon opens");
    host->trayMenu()->actions().at(1)->trigger();
    host->trayMenu()->actions().at(3)->trigger();
    check(newChat && quitAsked, "menu items run their actions");

    bool clicked = false;
    // Named first: g++ 12 destroys temporaries inside a co_await expression twice.
    std::function<void()> onClick = [&clicked] { clicked = true; };
    auto notifying = host->notify(QStringLiteral("Plans"), QStringLiteral("Your answer is ready"), std::move(onClick));
    co_await std::move(notifying);
    check(host->notificationsAvailable(), "notifications set up with the daemon by the first notice");
    check(waitFor([] { return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}) == QLatin1String("1"); }),
          "the daemon shows the notification");
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    check(waitFor([&] { return clicked; }), "clicking the notification runs its action");

    std::optional<ChannelFailure> failure;
    try {
        auto registering = host->registerHotKey(QuickAskShortcut::ctrlAltSpace, std::function<void()>());
        co_await std::move(registering);
    } catch (const ChannelFailure &e) {
        failure = e;
    }
    check(!failure && host->hotKeyId(), "hot key grabbed on the X server");
    const QString first = host->hotKeyId().value_or(QString());
    co_await host->unregisterHotKey();
    check(!host->hotKeyId(), "hot key released");
    auto again = host->registerHotKey(QuickAskShortcut::ctrlAltSpace, std::function<void()>());
    co_await std::move(again);
    check(host->hotKeyId() && *host->hotKeyId() != first, "a new registration has a new identifier");
    co_await host->unregisterHotKey();

    int closes = 0;
    bool exitAsked = false;
    host->setExitRequest([&exitAsked]() -> QCoro::Task<bool> {
        exitAsked = true;
        co_return false; // keeps the probe running
    });
    host->onCloseRequest([&closes] { return ++closes > 1; });
    check(waitFor([&] { return !intercept.isEmpty(); }) && intercept.first() == QVariant(true),
          "close interception switched on");
    const MethodChannel toApp(QString::fromLatin1(QtDesktopHost::windowChannel), runner);
    co_await toApp.invokeMethod(QStringLiteral("closeRequested"));
    check(waitFor([&] { return exitAsked; }), "a close the handler refuses ends the program");
    check(intercept.size() >= 2 && intercept.at(1) == QVariant(false), "quit switches interception off first");
    check(!host->trayIcon()->isVisible(), "quit hides the tray icon");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // On a connection and thread of its own: Qt asks the tray host with blocking calls, which a
    // watcher on the probe's own thread could not answer.
    QThread watcherThread;
    watcherThread.start();
    StatusNotifierWatcher watcher;
    watcher.moveToThread(&watcherThread);
    QDBusConnection watcherBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-host"));
    const bool watching = watcherBus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                                    QDBusConnection::ExportAllContents)
                          && watcherBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    check(watching, "tray host on the session bus");

    QProcess dunst;
    dunst.start(QStringLiteral("dunst"), {});
    const bool daemon = waitFor([&] {
        return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
    });
    check(daemon, "notification daemon on the session bus");

    QWidget window;
    window.resize(400, 300);
    window.show();
    ChannelMessenger app, runner;
    ChannelMessenger::link(app, runner);
    bool done = false;
    [](QWidget *window, ChannelMessenger &app, ChannelMessenger &runner, StatusNotifierWatcher &watcher,
       bool &done) -> QCoro::Task<> {
        // A step that throws says so, rather than leaving the probe to wait out its time.
        try {
            co_await run(window, app, runner, watcher);
        } catch (const std::exception &e) {
            check(false, (QByteArrayLiteral("a step threw: ") + e.what()).constData());
        } catch (...) {
            check(false, "a step threw");
        }
        done = true;
    }(&window, app, runner, watcher, done);
    // Well inside the test's own 90 s, so that what did not finish is told rather than killed.
    waitFor([&] { return done; }, 60000);
    check(done, "every step finished");

    watcherThread.quit();
    watcherThread.wait();
    dunst.terminate();
    if (!dunst.waitForFinished(3000))
        dunst.kill();
    dunst.waitForFinished(3000);
    return failures == 0 ? 0 : 1;
}

#include "desktop_host_probe.moc"
