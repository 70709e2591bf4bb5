#include "channels/channel_messenger.h"
#include "channels/channel_missing_handler.h"
#include "channels/method_channel.h"
#include "runner/host_window.h"
#include "testing/async_test.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

// The application's side of the window channel, as the desktop integration uses it.
struct ApplicationEnd {
    ChannelMessenger messenger;
    int closeRequests = 0;
    MethodChannel channel {QString::fromLatin1(HostWindow::windowChannel), messenger};

    explicit ApplicationEnd(HostWindow &window)
    {
        ChannelMessenger::link(messenger, window.channels());
        channel.setMethodCallHandler([this](ChannelMethodCall call) -> QCoro::Task<ChannelReply> {
            if (call.method == QLatin1String("closeRequested"))
                ++closeRequests;
            co_return ChannelReply::success();
        });
    }
};

} // namespace

TEST(HostWindowTest, AnInterceptedCloseIsOnlyReported)
{
    HostWindow window;
    ApplicationEnd app(window);
    window.show();

    struct Case {
        const char *why;
        QVariant argument;
        bool intercepts;
    };
    const Case cases[] = {
        {"on", true, true},
        {"off", false, false},
        {"on again", true, true},
        {"a number is not a flag", 1, false},
        {"a text is not a flag", QStringLiteral("true"), false},
        {"no argument", QVariant(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        test::await(app.channel.invokeMethod(QStringLiteral("setInterceptClose"), c.argument));
        EXPECT_EQ(window.interceptClose(), c.intercepts);
    }

    test::await(app.channel.invokeMethod(QStringLiteral("setInterceptClose"), true));
    EXPECT_FALSE(window.close()) << "the window stays";
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(test::spinUntil([&] { return app.closeRequests == 1; }));

    test::await(app.channel.invokeMethod(QStringLiteral("setInterceptClose"), false));
    EXPECT_TRUE(window.close()) << "without interception the window closes";
    EXPECT_EQ(app.closeRequests, 1);

    EXPECT_THROW(test::await(app.channel.invokeMethod(QStringLiteral("maximize"))), ChannelMissingHandler)
        << "every other method is not implemented";
}

TEST(HostWindowTest, QuittingClosesTheWindowWhileCloseIsIntercepted)
{
    HostWindow window;
    ApplicationEnd app(window);
    window.show();
    test::await(app.channel.invokeMethod(QStringLiteral("setInterceptClose"), true));

    // Qt asks the windows to close on a quit from inside the event loop.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    bool endedByQuit = true;
    // Ends with the test: fired later, it would end the event loop of whatever test runs then.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&endedByQuit] {
        endedByQuit = false;
        QCoreApplication::exit(1);
    });
    guard.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(endedByQuit) << "the quit is not cancelled";
    QCoreApplication::processEvents();
    EXPECT_EQ(app.closeRequests, 0);

    // Once the quit is over, a close is intercepted again.
    window.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(test::spinUntil([&] { return app.closeRequests == 1; }));
}

TEST(HostWindowTest, HasNoMinimumOfItsOwnWhileItStaysOnTop)
{
    HostWindow window;
    window.show();
    EXPECT_EQ(window.minimumSize(), HostWindow::minimumLogicalSize);
    // Changing the flags hides the window; the desktop integration shows it again.
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window.show();
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
    window.resize(360, 200);
    EXPECT_EQ(window.size(), QSize(360, 200));
    window.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    window.show();
    EXPECT_EQ(window.minimumSize(), HostWindow::minimumLogicalSize);
    EXPECT_GE(window.width(), 720);
}

TEST(HostWindowTest, OpensAtItsOriginAndSizeWithinTheScreen)
{
    struct Case { const char *why; QRect available; QRect expected; };
    const Case cases[] = {
        {"a large screen", {0, 0, 1920, 1080}, {10, 10, 1280, 720}},
        {"the free area below a panel", {0, 32, 1920, 1048}, {10, 32, 1280, 720}},
        {"a small screen: what is left beside the origin", {0, 0, 1024, 600}, {10, 10, 1014, 590}},
        {"never below the minimum", {0, 0, 640, 480}, {10, 10, 720, 520}},
        {"a screen to the right of another", {1920, 0, 1366, 768}, {1920, 10, 1280, 720}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(HostWindow::initialGeometry(c.available), c.expected);
    }

    HostWindow window;
    const QRect expected = HostWindow::initialGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(window.size(), expected.size());
    EXPECT_EQ(window.pos(), expected.topLeft());
}

TEST(HostWindowTest, ALaterStartBringsTheWindowForward)
{
    HostWindow window;
    window.activate();
    EXPECT_FALSE(window.isVisible()) << "without its root the window stays hidden";

    window.setRoot(new QWidget);
    ASSERT_TRUE(window.isVisible());
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    window.activate();
    EXPECT_FALSE(window.isMinimized());
    window.hide();
    window.activate();
    EXPECT_TRUE(window.isVisible());
}
