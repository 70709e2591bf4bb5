#pragma once

#include <QWidget>

namespace lumaroq {

class AppServices;

// The desktop section: the self-updater's card when there is an updater, below it the desktop
// behaviour's card when there is a desktop integration.
class DesktopSection : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSection(AppServices &services, QWidget *parent = nullptr);
};

} // namespace lumaroq
