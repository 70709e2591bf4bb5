#pragma once

#include <QObject>

namespace lumaroq {

// The self-updater: checks the update manifest at start and every 6 hours. On this platform there
// is none yet, so the start-up makes none and every user of it finds it absent.
class AppUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace lumaroq
