#include "channels/event_sink.h"

namespace lumaroq {

EventSink::EventSink(ChannelMessenger &messenger, QString channel)
    : m_state(std::make_shared<State>(State{&messenger, std::move(channel), true}))
{
}

void EventSink::post(ChannelEvent event) const
{
    if (m_state->active && m_state->messenger)
        m_state->messenger->post(m_state->channel, std::move(event));
}

void EventSink::send(QVariant event) const
{
    post(ChannelEvent::data(std::move(event)));
}

void EventSink::error(QString code, QString message, QVariant details) const
{
    post(ChannelEvent::error(ChannelFailure(std::move(code), std::move(message), std::move(details))));
}

void EventSink::end() const
{
    post(ChannelEvent::end());
    m_state->active = false;
}

} // namespace lumaroq
