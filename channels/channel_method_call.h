#pragma once

#include <QString>
#include <QVariant>

namespace lumaroq {

// One call on a method channel: the method's name and its arguments (an invalid QVariant for none).
struct ChannelMethodCall {
    QString method;
    QVariant arguments;
};

} // namespace lumaroq
