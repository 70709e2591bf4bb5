#pragma once

#include "channels/channel_messenger.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

namespace lumaroq {

// The answering side's end of one event stream. Copies share their state: once the stream ended
// or its listener cancelled, every copy stays silent.
class EventSink {
public:
    EventSink(ChannelMessenger &messenger, QString channel);

    void send(QVariant event) const;
    void error(QString code, QString message = {}, QVariant details = {}) const;
    void end() const;

    bool isActive() const { return m_state->active; }
    // Called by the channel when the listener cancels or a new listener replaces this one.
    void deactivate() const { m_state->active = false; }

private:
    struct State {
        QPointer<ChannelMessenger> messenger;
        QString channel;
        bool active = true;
    };
    void post(ChannelEvent event) const;

    std::shared_ptr<State> m_state;
};

} // namespace lumaroq
