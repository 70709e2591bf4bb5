#pragma once

#include <QPointer>
#include <QWidget>

// The program's top-level window. It starts hidden and empty; the application puts its root in it,
// and it is shown once that root is in place.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumLogicalSize {720, 520};

    explicit HostWindow(QWidget *parent = nullptr);

    // Takes the root, fills the window with it and shows the window.
    void setRoot(QWidget *root);
    QWidget *root() const { return m_root; }

private:
    QPointer<QWidget> m_root;
};
