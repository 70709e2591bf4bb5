#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class VexarinKeyRouter;

// Keeps a handler registered while it lives; destroying or resetting it removes the handler, also
// from inside a dispatch and after the router has gone.
class VexarinKeyHandlerToken {
public:
    VexarinKeyHandlerToken() = default;
    VexarinKeyHandlerToken(VexarinKeyHandlerToken &&other) noexcept;
    VexarinKeyHandlerToken &operator=(VexarinKeyHandlerToken &&other) noexcept;
    VexarinKeyHandlerToken(const VexarinKeyHandlerToken &) = delete;
    VexarinKeyHandlerToken &operator=(const VexarinKeyHandlerToken &) = delete;
    ~VexarinKeyHandlerToken() { reset(); }

    void reset();
    bool isActive() const;

private:
    friend class VexarinKeyRouter;
    VexarinKeyHandlerToken(VexarinKeyRouter *router, quint64 id) : m_router(router), m_id(id) {}

    QPointer<VexarinKeyRouter> m_router;
    quint64 m_id = 0;
};

// Application-wide key handlers, run for every key press and release (repeats included: see
// QKeyEvent::isAutoRepeat) before the focused control sees the event, in the order they were
// registered. The first handler that returns true consumes the event: the later handlers and the
// focused control do not see it. One application event filter carries them all, since Qt would run
// separate filters latest first.
class VexarinKeyRouter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QKeyEvent &)>;

    // The application's router, made on first use and living as long as the application.
    static VexarinKeyRouter &instance();

    explicit VexarinKeyRouter(QObject *parent = nullptr);
    ~VexarinKeyRouter() override;

    // A handler added while a key is being dispatched first sees the next key.
    [[nodiscard]] VexarinKeyHandlerToken add(Handler handler);
    int handlerCount() const { return static_cast<int>(m_handlers.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class VexarinKeyHandlerToken;

    struct Entry {
        quint64 id = 0;
        Handler handler;
        bool removed = false;
    };

    void remove(quint64 id);
    bool dispatch(const QKeyEvent &event);
    bool isPropagation(QObject *receiver, const QKeyEvent &event) const;

    std::vector<std::shared_ptr<Entry>> m_handlers;
    quint64 m_nextId = 1;

    // The last event seen, to tell an event that an ignoring control passes on to its parent (the
    // filter sees it again) from a new one.
    const QKeyEvent *m_lastEvent = nullptr;
    QPointer<QObject> m_lastReceiver;
    int m_lastType = 0;
    int m_lastKey = 0;
    Qt::KeyboardModifiers m_lastModifiers;
    bool m_lastRepeat = false;
    quint64 m_lastTimestamp = 0;
};
