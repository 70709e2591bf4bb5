#include "channels/channel_messenger.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace lumaroq {

ChannelMessenger::ChannelMessenger(QObject *parent) : QObject(parent) {}

ChannelMessenger::~ChannelMessenger()
{
    if (m_peer)
        m_peer->m_peer = nullptr;
}

void ChannelMessenger::link(ChannelMessenger &a, ChannelMessenger &b)
{
    if (a.m_peer)
        a.m_peer->m_peer = nullptr;
    if (b.m_peer)
        b.m_peer->m_peer = nullptr;
    a.m_peer = &b;
    b.m_peer = &a;
}

namespace {

struct ProcessLink {
    ChannelMessenger application;
    ChannelMessenger platform;
    ProcessLink() { ChannelMessenger::link(application, platform); }
};

ProcessLink &processLink()
{
    // Never destroyed: the ends must outlive every channel object of the process, including
    // those torn down after the application object.
    static auto *link = new ProcessLink;
    return *link;
}

} // namespace

ChannelMessenger &ChannelMessenger::application()
{
    return processLink().application;
}

ChannelMessenger &ChannelMessenger::platform()
{
    return processLink().platform;
}

void ChannelMessenger::setMethodHandler(const QString &channel, MethodHandler handler)
{
    if (handler)
        m_methodHandlers.insert(channel, std::move(handler));
    else
        m_methodHandlers.remove(channel);
}

quint64 ChannelMessenger::setEventListener(const QString &channel, EventListener listener)
{
    const quint64 ticket = m_nextTicket++;
    m_eventListeners.insert(channel, {ticket, std::move(listener)});
    return ticket;
}

void ChannelMessenger::removeEventListener(const QString &channel, quint64 ticket)
{
    const auto it = m_eventListeners.constFind(channel);
    if (it != m_eventListeners.constEnd() && it->first == ticket)
        m_eventListeners.erase(it);
}

QCoro::Task<std::optional<ChannelReply>> ChannelMessenger::send(QString channel, ChannelMethodCall call)
{
    QPointer<ChannelMessenger> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || !self->m_peer)
        co_return std::nullopt;
    // A copy: the handler may replace its own registration while it runs.
    const MethodHandler handler = self->m_peer->m_methodHandlers.value(channel);
    if (!handler)
        co_return std::nullopt;
    try {
        ChannelReply reply = co_await handler(std::move(call));
        co_return reply;
    } catch (const ChannelFailure &failure) {
        co_return ChannelReply::error(failure.code(), failure.message(), failure.details());
    } catch (const std::exception &e) {
        co_return ChannelReply::error(QStringLiteral("error"), QString::fromUtf8(e.what()));
    }
}

void ChannelMessenger::post(const QString &channel, ChannelEvent event)
{
    QTimer::singleShot(0, this, [this, channel, event = std::move(event)] {
        if (!m_peer)
            return;
        const auto it = m_peer->m_eventListeners.constFind(channel);
        if (it == m_peer->m_eventListeners.constEnd())
            return;
        const EventListener listener = it->second;   // a copy: the listener may remove itself
        if (listener)
            listener(event);
    });
}

} // namespace lumaroq
