#include "runner/host_window.h"

#include <QVBoxLayout>

HostWindow::HostWindow(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(minimumLogicalSize);
    resize(1100, 780);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void HostWindow::setRoot(QWidget *root)
{
    if (m_root || !root)
        return;
    m_root = root;
    layout()->addWidget(root);
    // The root's title is the window's.
    setWindowTitle(root->windowTitle());
    if (root->windowTitle().isEmpty())
        for (const QWidget *child : root->findChildren<QWidget *>())
            if (!child->windowTitle().isEmpty()) {
                setWindowTitle(child->windowTitle());
                break;
            }
    show();
}
