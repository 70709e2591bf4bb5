#include "channels/channel_subscription.h"

#include "channels/channel_reply.h"

#include <QLoggingCategory>

namespace lumaroq {

namespace {
Q_LOGGING_CATEGORY(lcChannels, "lumaroq.channels")
}

ChannelSubscription::ChannelSubscription(ChannelMessenger *messenger, QString channel, QVariant arguments,
                                         ChannelListener listener)
    : m_state(std::make_shared<State>())
{
    m_state->messenger = messenger;
    m_state->channel = std::move(channel);
    m_state->arguments = std::move(arguments);
    m_state->listener = std::move(listener);
    if (!messenger) {
        m_state->active = false;
        return;
    }
    std::weak_ptr<State> weak = m_state;
    m_state->ticket = messenger->setEventListener(m_state->channel, [weak](const ChannelEvent &event) {
        if (auto state = weak.lock())
            deliver(state, event);
    });
    start(m_state);
}

ChannelSubscription::~ChannelSubscription()
{
    cancel();
}

void ChannelSubscription::deliver(const std::shared_ptr<State> &state, const ChannelEvent &event)
{
    if (!state->active)
        return;
    // Callbacks are copied: a listener may cancel or destroy its subscription from inside one.
    switch (event.kind) {
    case ChannelEvent::Kind::data:
        if (auto onEvent = state->listener.onEvent)
            onEvent(event.value);
        break;
    case ChannelEvent::Kind::error:
        if (auto onError = state->listener.onError; onError && event.failure)
            onError(*event.failure);
        break;
    case ChannelEvent::Kind::end: {
        state->active = false;
        if (state->messenger)
            state->messenger->removeEventListener(state->channel, state->ticket);
        if (auto onDone = state->listener.onDone)
            onDone();
        break;
    }
    }
}

QCoro::Task<> ChannelSubscription::start(std::shared_ptr<State> state)
{
    std::optional<ChannelReply> reply;
    if (state->messenger) {
        ChannelMethodCall call{QStringLiteral("listen"), state->arguments};
        reply = co_await state->messenger->send(state->channel, std::move(call));
    }
    state->listening = true;
    if (!reply || reply->kind() == ChannelReply::Kind::notImplemented) {
        qCWarning(lcChannels) << "while starting the event stream on channel" << state->channel
                              << ": nothing answers it";
    } else if (reply->kind() == ChannelReply::Kind::error && state->active) {
        if (auto onError = state->listener.onError)
            onError(reply->failure());
    }
    // Cancelled while the listen call was on its way: the answering side learns it only now, so
    // that it never sees a cancel before the listen it belongs to.
    if (!state->active && reply && reply->isSuccess())
        co_await stop(state);
}

QCoro::Task<> ChannelSubscription::stop(std::shared_ptr<State> state)
{
    if (!state->messenger)
        co_return;
    ChannelMethodCall call{QStringLiteral("cancel"), state->arguments};
    const std::optional<ChannelReply> reply = co_await state->messenger->send(state->channel, std::move(call));
    if (reply && reply->kind() == ChannelReply::Kind::error)
        qCWarning(lcChannels) << "while stopping the event stream on channel" << state->channel << ":"
                              << reply->failure().toString();
}

void ChannelSubscription::cancel()
{
    if (!m_state->active)
        return;
    m_state->active = false;
    if (m_state->messenger)
        m_state->messenger->removeEventListener(m_state->channel, m_state->ticket);
    if (m_state->listening)
        stop(m_state);
}

} // namespace lumaroq
