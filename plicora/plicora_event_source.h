#pragma once

#include "plicora/plicora_data.h"

#include <functional>
#include <memory>

// A broadcast source of snapshots: every listener hears every snapshot emitted while it listens.
// The owner learns when the first listener arrives and when the last one leaves. A closed source
// stays closed; a listener that arrives after the close is told the end (later, never inside listen).
class PlicoraEventSource {
    struct State;
    struct Listener;

public:
    using OnData = std::function<void(const PlicoraData &)>;
    using OnDone = std::function<void()>;

    // A listener's hold on the source; destroying it stops listening.
    class Subscription {
    public:
        ~Subscription() { cancel(); }
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        void cancel();

    private:
        friend class PlicoraEventSource;
        Subscription(std::weak_ptr<State> source, std::shared_ptr<Listener> listener)
            : m_source(std::move(source)), m_listener(std::move(listener)) {}
        std::weak_ptr<State> m_source;
        std::shared_ptr<Listener> m_listener;
    };

    PlicoraEventSource(std::function<void()> onFirstListener, std::function<void()> onLastListenerLeft);
    ~PlicoraEventSource();
    PlicoraEventSource(const PlicoraEventSource &) = delete;
    PlicoraEventSource &operator=(const PlicoraEventSource &) = delete;

    std::unique_ptr<Subscription> listen(OnData onData, OnDone onDone = {});

    // For the owner.
    void add(const PlicoraData &data);
    void close();
    bool isClosed() const;
    bool hasListeners() const;

private:
    std::shared_ptr<State> m_state;
};
