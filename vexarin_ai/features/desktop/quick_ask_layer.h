#pragma once

#include <QWidget>

namespace lumaroq {

class DesktopController;

// The one layer around the root navigator through which the desktop integration lays its quick-ask
// window over the program. Without a desktop controller it shows its child alone (an empty box when
// there is none).
class QuickAskLayer : public QWidget {
    Q_OBJECT
public:
    QuickAskLayer(DesktopController *desktop, QWidget *child, QWidget *parent = nullptr);

    DesktopController *desktop() const { return m_desktop; }
    QWidget *child() const { return m_child; }

private:
    DesktopController *m_desktop;
    QWidget *m_child;
};

} // namespace lumaroq
