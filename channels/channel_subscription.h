#pragma once

#include "channels/channel_event.h"
#include "channels/channel_messenger.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace lumaroq {

// What a listener of an event channel is told.
struct ChannelListener {
    std::function<void(const QVariant &)> onEvent;
    std::function<void(const ChannelFailure &)> onError;
    std::function<void()> onDone;
};

// A listener's hold on an event channel. Cancelling (or destroying) it stops the events and asks
// the answering side to stop; after the stream's end it is inert.
class ChannelSubscription {
public:
    // A null messenger gives a subscription that never hears anything.
    ChannelSubscription(ChannelMessenger *messenger, QString channel, QVariant arguments, ChannelListener listener);
    ~ChannelSubscription();
    ChannelSubscription(const ChannelSubscription &) = delete;
    ChannelSubscription &operator=(const ChannelSubscription &) = delete;

    void cancel();
    bool isActive() const { return m_state->active; }

private:
    struct State {
        QPointer<ChannelMessenger> messenger;
        QString channel;
        QVariant arguments;
        ChannelListener listener;
        quint64 ticket = 0;
        bool active = true;
        bool listening = false;   // the answering side has answered the listen call
    };
    static void deliver(const std::shared_ptr<State> &state, const ChannelEvent &event);
    static QCoro::Task<> start(std::shared_ptr<State> state);
    static QCoro::Task<> stop(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace lumaroq
