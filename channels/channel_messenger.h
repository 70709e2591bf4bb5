#pragma once

#include "channels/channel_event.h"
#include "channels/channel_method_call.h"
#include "channels/channel_reply.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumaroq {

// One end of the link between the application and the platform side. Handlers and listeners are
// registered by channel name on an end; calls and events sent on an end reach the handlers and
// listeners of its peer. Delivery always happens later on the event loop, never inside the sending
// call, so that neither side can re-enter the other.
class ChannelMessenger : public QObject {
    Q_OBJECT
public:
    using MethodHandler = std::function<QCoro::Task<ChannelReply>(ChannelMethodCall)>;
    using EventListener = std::function<void(const ChannelEvent &)>;

    explicit ChannelMessenger(QObject *parent = nullptr);
    ~ChannelMessenger() override;

    // Makes the two ends peers of each other (an end has at most one peer).
    static void link(ChannelMessenger &a, ChannelMessenger &b);

    // The process's own link: the application's end and the platform side's end, made on first use.
    static ChannelMessenger &application();
    static ChannelMessenger &platform();

    ChannelMessenger *peer() const { return m_peer; }

    // An empty handler removes the registration.
    void setMethodHandler(const QString &channel, MethodHandler handler);
    bool hasMethodHandler(const QString &channel) const { return m_methodHandlers.contains(channel); }

    // A channel has at most one listener: a new one replaces the last. The ticket removes exactly
    // this registration, so that an old subscription ending cannot remove its successor.
    quint64 setEventListener(const QString &channel, EventListener listener);
    void removeEventListener(const QString &channel, quint64 ticket);
    bool hasEventListener(const QString &channel) const { return m_eventListeners.contains(channel); }

    // Calls the peer's handler of the channel. None when no handler is registered there (or the
    // ends went away meanwhile). A handler that throws answers with an error reply.
    QCoro::Task<std::optional<ChannelReply>> send(QString channel, ChannelMethodCall call);

    // Hands an event to the peer's listener of the channel; dropped when none is registered when it
    // arrives. Events of one end arrive in the order they were posted.
    void post(const QString &channel, ChannelEvent event);

private:
    QPointer<ChannelMessenger> m_peer;
    QHash<QString, MethodHandler> m_methodHandlers;
    QHash<QString, std::pair<quint64, EventListener>> m_eventListeners;
    quint64 m_nextTicket = 1;
};

} // namespace lumaroq
