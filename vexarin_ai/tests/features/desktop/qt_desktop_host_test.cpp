#include "vexarin_ai/features/desktop/qt_desktop_host.h"

#include "channels/method_channel.h"
#include "testing/async_test.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using lumaroq::QtDesktopHost;

class NoHotKeys : public lumaroq::SystemHotKeys {
public:
    QCoro::Task<> registerHotKey(lumaroq::SystemHotKey, std::function<void()>) override { co_return; }
    QCoro::Task<> unregisterHotKey(QString) override { co_return; }
    QCoro::Task<> unregisterAll() override { co_return; }
};

// A notification service whose answer to the set-up the test gives, counting what it is asked.
class GatedNotifications : public lumaroq::DesktopNotifications {
public:
    QCoro::Task<bool> setUp(QString) override
    {
        ++setUps;
        const VexarinSharedFuture<bool> answer = gate;
        co_return co_await answer;
    }
    QCoro::Task<> show(lumaroq::DesktopNotification notification, std::function<void()>, std::function<void()>) override
    {
        shown.append(notification.title);
        co_return;
    }

    VexarinSharedFuture<bool> gate = VexarinSharedFuture<bool>::pending();
    int setUps = 0;
    QStringList shown;
};

// The host against a real session bus, notification daemon, tray host and X server, in a process
// of its own (scripts/with-session.sh gives it a private bus and X server).
TEST(QtDesktopHostTest, ShowsItsTrayMenuAndANotificationOnARealSession)
{
    for (const char *tool : {"dunst", "dunstctl", "dbus-run-session", "Xvfb"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is missing: the desktop host needs a real session to be tested";
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(LUMAROQ_SOURCE_DIR "/scripts/with-session.sh"),
                {QStringLiteral("--xvfb"), QStringLiteral(LUMAROQ_DESKTOP_HOST_PROBE)});
    ASSERT_TRUE(probe.waitForStarted());
    if (!probe.waitForFinished(90000)) {
        probe.kill();
        probe.waitForFinished();
    }
    const QString output = QString::fromUtf8(probe.readAll());
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("FAIL"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("OK the daemon shows the notification"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("OK tray menu: Open, New chat, separator, Quit"))) << output.toStdString();
}

// The service is asked for with the first notice, once, however many notices wait for its answer; a service
// that is not there is not asked again.
TEST(QtDesktopHostTest, AsksForTheNotificationServiceWithTheFirstNoticeOnly)
{
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "service there" : "no service");
        QWidget window;
        lumaroq::ChannelMessenger messenger;
        auto *service = new GatedNotifications;
        QtDesktopHost::Parts parts;
        parts.hotKeys = std::make_unique<NoHotKeys>();
        parts.notifications.reset(service);
        std::unique_ptr<QtDesktopHost> host =
            lumaroq::test::await(QtDesktopHost::create(&window, messenger, std::move(parts)));
        ASSERT_TRUE(host);
        EXPECT_EQ(service->setUps, 0) << "nothing is asked at start";
        EXPECT_FALSE(host->notificationsAvailable());

        auto first = host->notify(QStringLiteral("first"), QString(), {});
        auto second = host->notify(QStringLiteral("second"), QString(), {});
        EXPECT_EQ(service->setUps, 1);
        service->gate.complete(available);
        lumaroq::test::await(std::move(first));
        lumaroq::test::await(std::move(second));
        lumaroq::test::await(host->notify(QStringLiteral("third"), QString(), {}));
        EXPECT_EQ(service->setUps, 1);
        EXPECT_EQ(host->notificationsAvailable(), available);
        EXPECT_EQ(service->shown, available ? QStringList({QStringLiteral("first"), QStringLiteral("second"),
                                                           QStringLiteral("third")})
                                            : QStringList());
    }
}

TEST(QtDesktopHostTest, FindsTheTrayImageThatTheBuildPutsBesideTheProgram)
{
    const QString file = QtDesktopHost::trayIconFileIn(QStringLiteral(LUMAROQ_PROGRAM_FOLDER));
    EXPECT_TRUE(file.endsWith(QLatin1String("/data/assets/tray/app_icon.ico"))) << file.toStdString();
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    const QList<QSize> sizes = QtDesktopHost::trayImage(file).availableSizes();
    // The drawn stand-in has neither: these come from the file.
    EXPECT_TRUE(sizes.contains(QSize(24, 24))) << "the file's own images, not the drawn mark";
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));

    const QList<QSize> drawn = QtDesktopHost::trayImage(QStringLiteral("/nowhere/app_icon.ico")).availableSizes();
    EXPECT_FALSE(drawn.isEmpty()) << "without the file the mark is drawn";
    EXPECT_FALSE(drawn.contains(QSize(256, 256)));
}

// Ending after a close that the handler does not keep: the runner's interception goes off and the exit request is
// asked. A request that agrees ends the program, one that never answers ends it once the limit has passed, and one
// that refuses leaves it running with the close intercepted again, so that the next close asks anew rather than only
// hiding the window.
TEST(QtDesktopHostTest, AnEndEndsWithinItsLimitOrGoesOnInterceptingTheClose)
{
    struct Case {
        const char *why;
        std::optional<bool> answer; // none: never answers
        bool ends;
    };
    const Case cases[] = {
        {"the exit request agrees", true, true},
        {"it never answers", std::nullopt, true},
        {"it refuses", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QWidget window;
        lumaroq::ChannelMessenger app, runner;
        lumaroq::ChannelMessenger::link(app, runner);
        QList<QVariant> intercept;
        lumaroq::MethodChannel(QString::fromLatin1(QtDesktopHost::windowChannel), runner)
            .setMethodCallHandler([&intercept](lumaroq::ChannelMethodCall call) -> QCoro::Task<lumaroq::ChannelReply> {
                intercept.append(call.arguments);
                co_return lumaroq::ChannelReply::success();
            });
        QtDesktopHost::Parts parts;
        parts.hotKeys = std::make_unique<NoHotKeys>();
        parts.exitLimit = std::chrono::milliseconds(200);
        std::unique_ptr<QtDesktopHost> host =
            lumaroq::test::await(QtDesktopHost::create(&window, app, std::move(parts)));
        ASSERT_TRUE(host);
        const auto never = VexarinSharedFuture<bool>::pending();
        int asked = 0;
        host->setExitRequest([&asked, &c, never]() -> QCoro::Task<bool> {
            ++asked;
            if (c.answer)
                co_return *c.answer;
            co_return co_await never;
        });
        host->onCloseRequest([] { return false; });

        // As the runner reports a close, inside the program's event loop. A loop that goes on is ended once the
        // close is intercepted again, or by the guard.
        QTimer::singleShot(0, [&runner] {
            [](lumaroq::MethodChannel channel) -> QCoro::Task<> {
                co_await channel.invokeMethod(QStringLiteral("closeRequested"));
            }(lumaroq::MethodChannel(QString::fromLatin1(QtDesktopHost::windowChannel), runner));
        });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (intercept.size() >= 3)
                QCoreApplication::exit(4);
        });
        watch.start(20);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(30000);
        const int code = QCoreApplication::exec();
        never.complete(true);

        EXPECT_EQ(asked, 1);
        EXPECT_EQ(code, c.ends ? 0 : 4) << "0: the program ended, 4: it went on, 3: neither within 30 s";
        ASSERT_GE(intercept.size(), 2);
        EXPECT_EQ(intercept.at(0), QVariant(true));
        EXPECT_EQ(intercept.at(1), QVariant(false)) << "interception goes off before the request is asked";
        EXPECT_EQ(intercept.size() == 3 && intercept.at(2) == QVariant(true), !c.ends)
            << "and on again after a refusal";
    }
    QApplication::setQuitOnLastWindowClosed(true);
}

} // namespace
