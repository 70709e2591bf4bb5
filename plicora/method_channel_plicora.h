#pragma once

#include "plicora/plicora_platform.h"

#include "channels/channel_messenger.h"
#include "channels/channel_subscription.h"
#include "channels/event_channel.h"
#include "channels/method_channel.h"

#include <QString>

#include <memory>

// The posture platform over the posture channels: one call gives a snapshot, the event channel
// delivers snapshots as they change. Where nothing answers the channels (this platform's runner
// registers no handler) every read gives the unsupported snapshot and no events are listened to.
class MethodChannelPlicora : public PlicoraPlatform {
public:
    static const QString methodChannelName;
    static const QString eventChannelName;

    explicit MethodChannelPlicora(lumaroq::ChannelMessenger &messenger = lumaroq::ChannelMessenger::application());
    ~MethodChannelPlicora() override;

    // A decoding failure reaches the caller; a missing handler or a platform failure does not.
    QCoro::Task<PlicoraData> getSnapshot() override;
    PlicoraEventSource &events() override;

    bool isListeningToChannel() const { return m_state->subscription != nullptr; }

private:
    struct State {
        lumaroq::MethodChannel methods;
        lumaroq::EventChannel events;
        std::unique_ptr<PlicoraEventSource> source;
        std::unique_ptr<lumaroq::ChannelSubscription> subscription;
        quint64 generation = 0;   // counts first listeners, so that a stale start stops
    };
    static QCoro::Task<PlicoraData> read(lumaroq::MethodChannel methods);
    static QCoro::Task<> start(std::weak_ptr<State> state, quint64 generation);
    static void stop(State &state);

    std::shared_ptr<State> m_state;
};
