#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace lumaroq {

class AppUpdater;

// Holds the signed-in program and, above it, a strip across the window (key text "update-bar")
// while an update is ready: an update icon, "Version … is ready to install" and the text button
// "Restart to update" ("update-bar-restart"), which installs. Without an updater, or while none is
// ready, the child fills it alone. Follows every change of the updater.
class UpdateReadyBar : public QWidget {
    Q_OBJECT
public:
    UpdateReadyBar(AppUpdater *updater, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // Whether the strip is part of the view now (it is shown with the bar).
    bool stripShown() const;

private:
    void rebuild();

    QPointer<AppUpdater> m_updater;
    QWidget *m_child;
    QWidget *m_strip = nullptr;
    QLabel *m_text = nullptr;
};

} // namespace lumaroq
