#pragma once

#include "channels/channel_messenger.h"

#include <QPointer>
#include <QWidget>

// The program's top-level window. It starts hidden and empty; the application puts its root in it,
// and it is shown once that root is in place. It answers the window channel "vexarin_ai/window":
// while the application intercepts closing, a close request is only reported with closeRequested.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumLogicalSize {720, 520};
    static constexpr const char *windowChannel = "vexarin_ai/window";

    explicit HostWindow(QWidget *parent = nullptr);
    ~HostWindow() override;

    // Takes the root, fills the window with it and shows the window.
    void setRoot(QWidget *root);
    QWidget *root() const { return m_root; }

    // The runner's end of the window channel.
    lumaroq::ChannelMessenger &channels() { return m_channels; }
    bool interceptClose() const { return m_interceptClose; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_root;
    lumaroq::ChannelMessenger m_channels;
    bool m_interceptClose = false;
};
