#include "channels/channel_missing_handler.h"
#include "channels/method_channel.h"

#include "testing/async_test.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

QCoro::Task<ChannelReply> replyWith(ChannelReply reply)
{
    co_return reply;
}

// Two private ends, so that no test sees another's handlers.
struct Link {
    ChannelMessenger app;
    ChannelMessenger platform;
    Link() { ChannelMessenger::link(app, platform); }
};

TEST(MethodChannelTest, RepliesReachTheCaller)
{
    Link link;
    MethodChannel answering(QStringLiteral("t/methods"), link.platform);
    ChannelMethodCall seen;
    answering.setMethodCallHandler([&seen](ChannelMethodCall call) {
        seen = call;
        if (call.method == QLatin1String("echo"))
            return replyWith(ChannelReply::success(call.arguments));
        if (call.method == QLatin1String("fail"))
            return replyWith(ChannelReply::error(QStringLiteral("E1"), QStringLiteral("broken"), 42));
        return replyWith(ChannelReply::notImplemented());
    });
    MethodChannel calling(QStringLiteral("t/methods"), link.app);

    EXPECT_EQ(test::await(calling.invokeMethod(QStringLiteral("echo"), QVariantMap{{"a", 1}})),
              QVariant(QVariantMap{{"a", 1}}));
    EXPECT_EQ(seen.method, QStringLiteral("echo"));

    try {
        test::await(calling.invokeMethod(QStringLiteral("fail")));
        ADD_FAILURE() << "an error reply must throw";
    } catch (const ChannelFailure &failure) {
        EXPECT_EQ(failure.code(), QStringLiteral("E1"));
        EXPECT_EQ(failure.message(), QStringLiteral("broken"));
        EXPECT_EQ(failure.details(), QVariant(42));
    }
    EXPECT_THROW(test::await(calling.invokeMethod(QStringLiteral("other"))), ChannelMissingHandler);
}

TEST(MethodChannelTest, NothingAnswersWithoutAHandler)
{
    Link link;
    MethodChannel calling(QStringLiteral("t/none"), link.app);
    EXPECT_THROW(test::await(calling.invokeMethod(QStringLiteral("x"))), ChannelMissingHandler);

    // A handler registered on the caller's own end answers the other side, not the caller.
    calling.setMethodCallHandler([](ChannelMethodCall) { return replyWith(ChannelReply::success(1)); });
    EXPECT_THROW(test::await(calling.invokeMethod(QStringLiteral("x"))), ChannelMissingHandler);
    MethodChannel back(QStringLiteral("t/none"), link.platform);
    EXPECT_EQ(test::await(back.invokeMethod(QStringLiteral("x"))), QVariant(1));

    calling.setMethodCallHandler({});
    EXPECT_THROW(test::await(back.invokeMethod(QStringLiteral("x"))), ChannelMissingHandler);
}

TEST(MethodChannelTest, TheReplyComesLaterAndAThrowingHandlerAnswersWithAnError)
{
    Link link;
    MethodChannel(QStringLiteral("t/throw"), link.platform).setMethodCallHandler([](ChannelMethodCall) -> QCoro::Task<ChannelReply> {
        throw ChannelFailure(QStringLiteral("E2"));
    });
    bool done = false;
    auto call = [&]() -> QCoro::Task<> {
        MethodChannel channel(QStringLiteral("t/throw"), link.app);
        QString method = QStringLiteral("x");
        try {
            co_await channel.invokeMethod(std::move(method));
        } catch (const ChannelFailure &failure) {
            EXPECT_EQ(failure.code(), QStringLiteral("E2"));
        }
        done = true;
    };
    auto task = call();
    EXPECT_FALSE(done) << "the handler must not run inside the call";
    EXPECT_TRUE(test::spinUntil([&] { return done; }));
}

TEST(MethodChannelTest, TheProcessEndsAreLinked)
{
    EXPECT_EQ(ChannelMessenger::application().peer(), &ChannelMessenger::platform());
    EXPECT_EQ(ChannelMessenger::platform().peer(), &ChannelMessenger::application());
}

} // namespace
} // namespace lumaroq
