#pragma once

#include <QFrame>

class QComboBox;
class QLabel;

namespace lumaroq {

class DesktopController;
class HouseSwitch;
class HouseSwitchRow;

// The settings card of the desktop integration: close to tray, notifications, the quick-ask
// shortcut and its choice, and the failure of its registration. It holds no state of its own and
// follows the controller's changes.
class DesktopSettingsTile : public QFrame {
    Q_OBJECT
public:
    explicit DesktopSettingsTile(DesktopController &controller, QWidget *parent = nullptr);

private:
    void update();

    DesktopController &m_controller;
    HouseSwitch *m_closeToTray;
    HouseSwitch *m_notify;
    HouseSwitchRow *m_quickAskRow;
    HouseSwitch *m_quickAsk;
    QComboBox *m_shortcut;
    QLabel *m_error;
};

} // namespace lumaroq
