#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace lumaroq {

// A key combination that works while other programs have the focus.
struct SystemHotKey {
    QString id;          // the registration's own identifier
    bool control = false;
    bool alt = false;
    bool shift = false;  // the key is always Space
};

// The platform's system-wide hot keys. Failures are thrown as ChannelFailure with a code and a
// message the user may read ("taken" when another program holds the combination, "unavailable"
// where the platform cannot grab keys at all).
class SystemHotKeys {
public:
    virtual ~SystemHotKeys() = default;

    // onKeyDown runs on the event loop each time the combination is pressed.
    virtual QCoro::Task<> registerHotKey(SystemHotKey key, std::function<void()> onKeyDown) = 0;
    // Unregistering an unknown id succeeds.
    virtual QCoro::Task<> unregisterHotKey(QString id) = 0;
    virtual QCoro::Task<> unregisterAll() = 0;
};

// The platform's own: an X11 key grab on Linux, which fails with its text on Wayland or without X.
std::unique_ptr<SystemHotKeys> createSystemHotKeys();

} // namespace lumaroq
