#include "platform/desktop/system_hot_keys.h"

#include "channels/channel_failure.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

namespace lumaroq {

namespace {

constexpr xcb_keysym_t spaceKeysym = 0x20;
// A grab names exact modifier states, so Caps Lock and Num Lock (Mod2 on every common layout)
// would otherwise turn the shortcut off.
constexpr uint16_t lockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t relevantModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT;
constexpr uint8_t badAccess = 10;

ChannelFailure unavailable()
{
    return ChannelFailure(QStringLiteral("unavailable"),
                          QStringLiteral("system-wide shortcuts need an X11 session on this desktop"));
}

// Key grabs on the X server's root window; the presses come through Qt's own connection.
class X11HotKeys : public SystemHotKeys, public QAbstractNativeEventFilter {
public:
    ~X11HotKeys() override
    {
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
            ungrab(it.value());
        if (m_filtering && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        if (m_connection)
            xcb_flush(m_connection);
    }

    QCoro::Task<> registerHotKey(SystemHotKey key, std::function<void()> onKeyDown) override
    {
        if (!connect())
            throw unavailable();
        const xcb_keycode_t code = spaceKeycode();
        if (code == 0)
            throw ChannelFailure(QStringLiteral("no-key"), QStringLiteral("the keyboard has no Space key"));
        Grab grab {code, uint16_t((key.control ? XCB_MOD_MASK_CONTROL : 0) | (key.alt ? XCB_MOD_MASK_1 : 0)
                                  | (key.shift ? XCB_MOD_MASK_SHIFT : 0)),
                   std::move(onKeyDown)};
        bool taken = false;
        for (uint16_t lock : lockVariants) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, grab.modifiers | lock, code,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                taken = taken || error->error_code == badAccess;
                std::free(error);
                if (lock == 0) {
                    ungrab(grab);
                    if (taken)
                        throw ChannelFailure(QStringLiteral("taken"),
                                             QStringLiteral("another program already uses this combination"));
                    throw ChannelFailure(QStringLiteral("grab"), QStringLiteral("the X server refused the key grab"));
                }
            }
        }
        xcb_flush(m_connection);
        m_keys.insert(key.id, std::move(grab));
        co_return;
    }

    QCoro::Task<> unregisterHotKey(QString id) override
    {
        const auto it = m_keys.find(id);
        if (it == m_keys.end())
            co_return;
        ungrab(it.value());
        m_keys.erase(it);
        if (m_connection)
            xcb_flush(m_connection);
    }

    QCoro::Task<> unregisterAll() override
    {
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
            ungrab(it.value());
        m_keys.clear();
        if (m_connection)
            xcb_flush(m_connection);
        co_return;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto *press = static_cast<const xcb_key_press_event_t *>(message);
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
            if (press->detail == it->code && (press->state & relevantModifiers) == it->modifiers) {
                // Outside the filter, so that the action may change the grabs themselves.
                QTimer::singleShot(0, QCoreApplication::instance(), it->onKeyDown);
                return true;
            }
        }
        return false;
    }

private:
    struct Grab {
        xcb_keycode_t code = 0;
        uint16_t modifiers = 0;
        std::function<void()> onKeyDown;
    };

    bool connect()
    {
        if (m_connection)
            return true;
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return false;
        m_connection = x11->connection();
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
        if (!screen.rem) {
            m_connection = nullptr;
            return false;
        }
        m_root = screen.data->root;
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
        return true;
    }

    xcb_keycode_t spaceKeycode() const
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const xcb_keycode_t first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, first, uint8_t(count)), nullptr);
        if (!mapping)
            return 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count && !found; ++i)
            for (int j = 0; j < perCode; ++j)
                if (syms[i * perCode + j] == spaceKeysym) {
                    found = xcb_keycode_t(first + i);
                    break;
                }
        std::free(mapping);
        return found;
    }

    void ungrab(const Grab &grab) const
    {
        if (!m_connection)
            return;
        for (uint16_t lock : lockVariants)
            xcb_ungrab_key(m_connection, grab.code, m_root, grab.modifiers | lock);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_filtering = false;
    QHash<QString, Grab> m_keys;
};

} // namespace

std::unique_ptr<SystemHotKeys> createSystemHotKeys()
{
    return std::make_unique<X11HotKeys>();
}

} // namespace lumaroq
