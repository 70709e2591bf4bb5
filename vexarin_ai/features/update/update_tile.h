#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace lumaroq {

class AppUpdater;
class ProgressRing;

// The settings' card that shows the self-updater: one row (key text "update-tile") with an update
// icon, the title and a line by status, and at its end "Check now" ("update-check"), a spinner
// while downloading ("update-spinner") or "Restart to update" ("update-restart") when ready. The
// buttons are always enabled: a press during a running check is dropped by the updater. Follows
// every change of the updater, which must outlive it.
class UpdateTile : public QFrame {
    Q_OBJECT
public:
    explicit UpdateTile(AppUpdater &updater, QWidget *parent = nullptr);

private:
    void rebuild();

    AppUpdater &m_updater;
    QLabel *m_subtitle;
    QPushButton *m_check;
    ProgressRing *m_spinner;
    QPushButton *m_restart;
};

} // namespace lumaroq
