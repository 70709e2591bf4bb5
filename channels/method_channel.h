#pragma once

#include "channels/channel_messenger.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

namespace lumaroq {

// A named channel of method calls. The calling side uses invokeMethod; the answering side
// registers a handler on its own end with setMethodCallHandler. Cheap to copy.
class MethodChannel {
public:
    using Handler = ChannelMessenger::MethodHandler;

    explicit MethodChannel(QString name, ChannelMessenger &messenger = ChannelMessenger::application());

    const QString &name() const { return m_name; }

    // The result of a success reply. Throws ChannelFailure for an error reply and
    // ChannelMissingHandler when nothing answers the channel or the method is not implemented.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

    // An empty handler stops answering the channel.
    void setMethodCallHandler(Handler handler) const;

private:
    QString m_name;
    QPointer<ChannelMessenger> m_messenger;
};

} // namespace lumaroq
