#pragma once

#include <QWidget>

namespace lumaroq {

class AppUpdater;

// Holds the signed-in program and, above it, the bar that offers a downloaded update. Without an
// updater there is never a bar and the child fills it.
class UpdateReadyBar : public QWidget {
    Q_OBJECT
public:
    UpdateReadyBar(AppUpdater *updater, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

private:
    QWidget *m_child;
};

} // namespace lumaroq
