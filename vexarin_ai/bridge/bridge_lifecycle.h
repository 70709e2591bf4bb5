#pragma once

#include <QObject>
#include <QPointer>

namespace lumaroq {

class AppLifecycle;
class DeviceService;

// Makes the bridge's child processes end with the program: while it lives (as long as the signed-in
// home) and a device service is given, an exit request first stops that service (commands' process
// trees killed, every application server stopped) and only then lets the exit go ahead.
class BridgeLifecycle : public QObject {
    Q_OBJECT
public:
    // The service is looked at once; with none, nothing is registered.
    BridgeLifecycle(AppLifecycle &lifecycle, DeviceService *service, QObject *parent = nullptr);
    ~BridgeLifecycle() override;

    bool registered() const { return m_handler != 0; }

private:
    QPointer<AppLifecycle> m_lifecycle;
    quint64 m_handler = 0;
};

} // namespace lumaroq
