#include "channels/channel_messenger.h"
#include "channels/channel_missing_handler.h"
#include "channels/method_channel.h"
#include "runner/host_window.h"
#include "testing/async_test.h"

#include <QApplication>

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
