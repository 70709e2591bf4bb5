#include "vexarin_kit/ui/vexarin_key_router.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

VexarinKeyHandlerToken::VexarinKeyHandlerToken(VexarinKeyHandlerToken &&other) noexcept
    : m_router(std::move(other.m_router))
    , m_id(std::exchange(other.m_id, 0))
{
    other.m_router = nullptr;
}

VexarinKeyHandlerToken &VexarinKeyHandlerToken::operator=(VexarinKeyHandlerToken &&other) noexcept
{
    if (this != &other) {
        reset();
        m_router = std::move(other.m_router);
        other.m_router = nullptr;
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void VexarinKeyHandlerToken::reset()
{
    if (m_router && m_id != 0)
        m_router->remove(m_id);
    m_router = nullptr;
    m_id = 0;
}

bool VexarinKeyHandlerToken::isActive() const
{
    return m_router && m_id != 0;
}

VexarinKeyRouter &VexarinKeyRouter::instance()
{
    static QPointer<VexarinKeyRouter> router;
    if (!router)
        router = new VexarinKeyRouter(QCoreApplication::instance());
    return *router;
}

VexarinKeyRouter::VexarinKeyRouter(QObject *parent)
    : QObject(parent)
{
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

VexarinKeyRouter::~VexarinKeyRouter()
{
    // Destroyed here, while the router is whole: a handler may hold a token of this router.
    const auto handlers = std::move(m_handlers);
    m_handlers.clear();
    if (auto *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

VexarinKeyHandlerToken VexarinKeyRouter::add(Handler handler)
{
    auto entry = std::make_shared<Entry>();
    entry->id = m_nextId++;
    entry->handler = std::move(handler);
    m_handlers.push_back(entry);
    return VexarinKeyHandlerToken(this, entry->id);
}

void VexarinKeyRouter::remove(quint64 id)
{
    const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                 [id](const auto &entry) { return entry->id == id; });
    if (it == m_handlers.end())
        return;
    // A dispatch running now holds the entry; the flag keeps it from being called again.
    (*it)->removed = true;
    m_handlers.erase(it);
}

bool VexarinKeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // Key events reach a window first and are then forwarded to its focused widget: only the widget
    // delivery counts.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isPropagation(watched, *key)) {
        m_lastReceiver = watched;
        return false;
    }
    m_lastEvent = key;
    m_lastReceiver = watched;
    m_lastType = type;
    m_lastKey = key->key();
    m_lastModifiers = key->modifiers();
    m_lastRepeat = key->isAutoRepeat();
    m_lastTimestamp = key->timestamp();
    if (!dispatch(*key))
        return false;
    // Accepted as well as filtered: Qt passes an event that is not accepted on to the parent widget.
    event->accept();
    return true;
}

bool VexarinKeyRouter::dispatch(const QKeyEvent &event)
{
    // A copy, so that handlers may add and remove handlers (themselves too) while this runs.
    const auto snapshot = m_handlers;
    for (const auto &entry : snapshot) {
        if (entry->removed)
            continue;
        if (entry->handler && entry->handler(event))
            return true;
    }
    return false;
}

bool VexarinKeyRouter::isPropagation(QObject *receiver, const QKeyEvent &event) const
{
    // An event that a control ignored comes back for its parent, and so on up to the window: the
    // same object with the same content, one parent further each time. A new event at the same
    // address goes to the focused widget, which is never the parent of the last receiver.
    if (&event != m_lastEvent || !m_lastReceiver)
        return false;
    if (event.type() != m_lastType || event.key() != m_lastKey || event.modifiers() != m_lastModifiers
        || event.isAutoRepeat() != m_lastRepeat || event.timestamp() != m_lastTimestamp)
        return false;
    const auto *previous = qobject_cast<QWidget *>(m_lastReceiver.data());
    return previous && !previous->isWindow() && previous->parentWidget() == receiver;
}
