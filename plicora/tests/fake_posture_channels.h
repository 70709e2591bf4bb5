#pragma once

#include "plicora/method_channel_plicora.h"

#include "channels/channel_messenger.h"
#include "channels/event_channel.h"
#include "channels/method_channel.h"

#include "testing/async_test.h"

#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace plicora_test {

using lumaroq::ChannelFailure;
using lumaroq::ChannelMessenger;
using lumaroq::ChannelMethodCall;
using lumaroq::ChannelReply;
using lumaroq::EventSink;

inline QCoro::Task<ChannelReply> replyWith(ChannelReply reply)
{
    co_return reply;
}

// The platform side of the posture channels as a device with a folding screen would answer them,
// on a private link so that nothing reaches the process's own channels.
class FakePostureChannels {
public:
    struct Producer : lumaroq::EventStreamHandler {
        std::optional<EventSink> sink;
        int listens = 0;
        int cancels = 0;
        std::optional<ChannelFailure> start(const QVariant &, EventSink s) override
        {
            ++listens;
            sink = s;
            return std::nullopt;
        }
        std::optional<ChannelFailure> stop(const QVariant &) override
        {
            ++cancels;
            sink.reset();
            return std::nullopt;
        }
    };

    FakePostureChannels() { ChannelMessenger::link(m_app, m_platform); }
    // Lets the cancel calls of subscriptions that ended with the test reach the fake, so that no
    // call is left half-way when the ends go.
    ~FakePostureChannels() { lumaroq::test::spin(std::chrono::milliseconds(10)); }

    // The answer to "getSnapshot"; none of these calls leaves the channel without a handler.
    void answer(std::function<ChannelReply()> reply)
    {
        lumaroq::MethodChannel(MethodChannelPlicora::methodChannelName, m_platform)
            .setMethodCallHandler([this, reply](ChannelMethodCall call) {
                ++m_reads;
                if (call.method != QLatin1String("getSnapshot"))
                    return replyWith(ChannelReply::notImplemented());
                return replyWith(reply());
            });
    }
    void answer(QVariant snapshot)
    {
        answer([snapshot] { return ChannelReply::success(snapshot); });
    }
    void serveEvents()
    {
        lumaroq::EventChannel(MethodChannelPlicora::eventChannelName, m_platform).setStreamHandler(m_producer);
    }

    std::shared_ptr<MethodChannelPlicora> platform() { return std::make_shared<MethodChannelPlicora>(m_app); }
    ChannelMessenger &app() { return m_app; }
    int reads() const { return m_reads; }
    Producer &producer() { return *m_producer; }

private:
    ChannelMessenger m_app;
    ChannelMessenger m_platform;
    std::shared_ptr<Producer> m_producer = std::make_shared<Producer>();
    int m_reads = 0;
};

// Replaces the process's posture platform for one test.
class ScopedPlicoraPlatform {
public:
    explicit ScopedPlicoraPlatform(std::shared_ptr<PlicoraPlatform> platform)
        : m_previous(PlicoraPlatform::instance())
    {
        PlicoraPlatform::setInstance(std::move(platform));
    }
    ~ScopedPlicoraPlatform() { PlicoraPlatform::setInstance(std::move(m_previous)); }

private:
    std::shared_ptr<PlicoraPlatform> m_previous;
};

inline QVariantMap regionMap(const char *kind, double left, double top, double width, double height, bool active = true)
{
    return {{"kind", kind}, {"left", left}, {"top", top}, {"width", width}, {"height", height}, {"active", active}};
}

// A folding device in the given posture.
inline QVariantMap foldingSnapshot(const char *status, QVariantList regions = {}, QVariant angle = {})
{
    QVariantMap map{{"supportLevel", "available"}, {"isPlicora", true}, {"hingeApiPresent", true},
                    {"regionApiPresent", true}, {"status", status}, {"regions", regions}};
    if (angle.isValid())
        map.insert("angleDegrees", angle);
    return map;
}

} // namespace plicora_test
