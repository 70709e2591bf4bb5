#include "channels/event_channel.h"

#include "testing/async_test.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

struct Link {
    ChannelMessenger app;
    ChannelMessenger platform;
    Link() { ChannelMessenger::link(app, platform); }
};

// A producer the test drives through the sink it was given.
struct Producer : EventStreamHandler {
    std::optional<EventSink> sink;
    int listens = 0;
    int cancels = 0;
    QVariant lastArguments;
    std::optional<ChannelFailure> refuse;

    std::optional<ChannelFailure> start(const QVariant &arguments, EventSink s) override
    {
        ++listens;
        lastArguments = arguments;
        if (refuse)
            return refuse;
        sink = s;
        return std::nullopt;
    }
    std::optional<ChannelFailure> stop(const QVariant &) override
    {
        ++cancels;
        return std::nullopt;
    }
};

struct Heard {
    QVariantList events;
    QStringList errors;
    int done = 0;

    ChannelListener listener()
    {
        return {[this](const QVariant &v) { events << v; },
                [this](const ChannelFailure &f) { errors << f.code(); },
                [this] { ++done; }};
    }
};

TEST(EventChannelTest, EventsErrorsAndTheEndArriveInOrder)
{
    Link link;
    auto producer = std::make_shared<Producer>();
    EventChannel(QStringLiteral("t/events"), link.platform).setStreamHandler(producer);
    Heard heard;
    auto subscription = EventChannel(QStringLiteral("t/events"), link.app).listen(heard.listener(), 7);
    ASSERT_TRUE(test::spinUntil([&] { return producer->sink.has_value(); }));
    EXPECT_EQ(producer->lastArguments, QVariant(7));

    producer->sink->send(1);
    producer->sink->error(QStringLiteral("E"));
    producer->sink->send(2);
    producer->sink->end();
    producer->sink->send(3);   // after the end: never delivered
    ASSERT_TRUE(test::spinUntil([&] { return heard.done == 1; }));
    test::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(heard.events, (QVariantList{1, 2}));
    EXPECT_EQ(heard.errors, QStringList{QStringLiteral("E")});
    EXPECT_FALSE(subscription->isActive());
    EXPECT_FALSE(link.app.hasEventListener(QStringLiteral("t/events")));
}

TEST(EventChannelTest, CancellingStopsTheProducer)
{
    Link link;
    auto producer = std::make_shared<Producer>();
    EventChannel(QStringLiteral("t/events"), link.platform).setStreamHandler(producer);
    Heard heard;
    auto subscription = EventChannel(QStringLiteral("t/events"), link.app).listen(heard.listener());
    ASSERT_TRUE(test::spinUntil([&] { return producer->sink.has_value(); }));
    subscription.reset();
    ASSERT_TRUE(test::spinUntil([&] { return producer->cancels == 1; }));
    producer->sink->send(1);
    test::spin(std::chrono::milliseconds(20));
    EXPECT_TRUE(heard.events.isEmpty());
    EXPECT_FALSE(producer->sink->isActive());

    // Cancelled before the listen was answered: the producer still sees listen, then cancel.
    auto early = EventChannel(QStringLiteral("t/events"), link.app).listen(heard.listener());
    early->cancel();
    ASSERT_TRUE(test::spinUntil([&] { return producer->cancels == 2; }));
    EXPECT_EQ(producer->listens, 2);
}

TEST(EventChannelTest, RefusalsAndMissingProducers)
{
    Link link;
    Heard heard;
    // Nothing produces: the subscription stays silent.
    auto silent = EventChannel(QStringLiteral("t/none"), link.app).listen(heard.listener());
    test::spin(std::chrono::milliseconds(30));
    EXPECT_TRUE(heard.events.isEmpty() && heard.errors.isEmpty() && heard.done == 0);

    auto producer = std::make_shared<Producer>();
    producer->refuse = ChannelFailure(QStringLiteral("NOPE"));
    EventChannel(QStringLiteral("t/events"), link.platform).setStreamHandler(producer);
    auto refused = EventChannel(QStringLiteral("t/events"), link.app).listen(heard.listener());
    ASSERT_TRUE(test::spinUntil([&] { return !heard.errors.isEmpty(); }));
    EXPECT_EQ(heard.errors, QStringList{QStringLiteral("NOPE")});

    // Removing the producer silences the stream it was feeding.
    producer->refuse.reset();
    auto live = EventChannel(QStringLiteral("t/events"), link.app).listen(heard.listener());
    ASSERT_TRUE(test::spinUntil([&] { return producer->sink.has_value(); }));
    EventChannel(QStringLiteral("t/events"), link.platform).setStreamHandler(nullptr);
    producer->sink->send(9);
    test::spin(std::chrono::milliseconds(20));
    EXPECT_TRUE(heard.events.isEmpty());
}

} // namespace
} // namespace lumaroq
