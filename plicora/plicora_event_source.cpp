#include "plicora/plicora_event_source.h"

#include <QCoreApplication>
#include <QList>
#include <QTimer>

struct PlicoraEventSource::Listener {
    OnData onData;
    OnDone onDone;
    bool active = true;
};

struct PlicoraEventSource::State {
    std::function<void()> onFirstListener;
    std::function<void()> onLastListenerLeft;
    QList<std::shared_ptr<Listener>> listeners;
    bool closed = false;
};

PlicoraEventSource::PlicoraEventSource(std::function<void()> onFirstListener, std::function<void()> onLastListenerLeft)
    : m_state(std::make_shared<State>())
{
    m_state->onFirstListener = std::move(onFirstListener);
    m_state->onLastListenerLeft = std::move(onLastListenerLeft);
}

PlicoraEventSource::~PlicoraEventSource()
{
    for (const auto &listener : m_state->listeners)
        listener->active = false;
}

std::unique_ptr<PlicoraEventSource::Subscription> PlicoraEventSource::listen(OnData onData, OnDone onDone)
{
    auto listener = std::make_shared<Listener>(Listener{std::move(onData), std::move(onDone), true});
    std::unique_ptr<Subscription> subscription(new Subscription(m_state, listener));
    if (m_state->closed) {
        listener->active = false;
        std::weak_ptr<Listener> weak = listener;
        QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
            // Only a subscription that is still held hears the end.
            if (auto held = weak.lock(); held && held->onDone)
                held->onDone();
        });
        return subscription;
    }
    m_state->listeners.append(listener);
    if (m_state->listeners.size() == 1 && m_state->onFirstListener)
        m_state->onFirstListener();
    return subscription;
}

void PlicoraEventSource::Subscription::cancel()
{
    if (!m_listener)
        return;
    auto listener = std::move(m_listener);
    const bool wasActive = listener->active;
    listener->active = false;
    auto state = m_source.lock();
    if (!state || !wasActive)
        return;
    state->listeners.removeOne(listener);
    if (state->listeners.isEmpty() && !state->closed && state->onLastListenerLeft)
        state->onLastListenerLeft();
}

void PlicoraEventSource::add(const PlicoraData &data)
{
    if (m_state->closed)
        return;
    // A copy: a listener may leave, or others join, while the snapshot is handed out.
    const auto listeners = m_state->listeners;
    for (const auto &listener : listeners) {
        if (listener->active && listener->onData)
            listener->onData(data);
    }
}

void PlicoraEventSource::close()
{
    if (m_state->closed)
        return;
    m_state->closed = true;
    const auto listeners = std::exchange(m_state->listeners, {});
    for (const auto &listener : listeners) {
        if (!listener->active)
            continue;
        listener->active = false;
        if (listener->onDone)
            listener->onDone();
    }
}

bool PlicoraEventSource::isClosed() const
{
    return m_state->closed;
}

bool PlicoraEventSource::hasListeners() const
{
    return !m_state->listeners.isEmpty();
}
