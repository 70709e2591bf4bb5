#include "runner/host_window.h"

#include "channels/method_channel.h"

#include <QCloseEvent>
#include <QVBoxLayout>

HostWindow::HostWindow(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(minimumLogicalSize);
    resize(1100, 780);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lumaroq::MethodChannel(QString::fromLatin1(windowChannel), m_channels)
        .setMethodCallHandler([this](lumaroq::ChannelMethodCall call) -> QCoro::Task<lumaroq::ChannelReply> {
            if (call.method != QLatin1String("setInterceptClose"))
                co_return lumaroq::ChannelReply::notImplemented();
            // Anything but a flag counts as off.
            m_interceptClose = call.arguments.typeId() == QMetaType::Bool && call.arguments.toBool();
            co_return lumaroq::ChannelReply::success();
        });
}

HostWindow::~HostWindow()
{
    m_channels.setMethodHandler(QString::fromLatin1(windowChannel), {});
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

void HostWindow::closeEvent(QCloseEvent *event)
{
    if (!m_interceptClose) {
        event->accept();
        return;
    }
    event->ignore();
    // Reported, not awaited: the application decides what a close means.
    [](lumaroq::MethodChannel channel) -> QCoro::Task<> {
        try {
            co_await channel.invokeMethod(QStringLiteral("closeRequested"));
        } catch (...) {
        }
    }(lumaroq::MethodChannel(QString::fromLatin1(windowChannel), m_channels));
}
