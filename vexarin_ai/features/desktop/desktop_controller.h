#pragma once

#include <QObject>

namespace lumaroq {

// The desktop integration: tray, close to tray, the quick-ask window and its hot key, and
// notifications. This platform has no native desktop library yet, so the start-up makes none and
// the program runs without it.
class DesktopController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True while the compact quick-ask window is shown.
    virtual bool quickAskActive() const { return false; }
};

} // namespace lumaroq
