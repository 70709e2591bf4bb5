#pragma once

#include "channels/channel_failure.h"

#include <QString>
#include <QVariant>

namespace lumaroq {

// The answer of a method call handler: a result, an error, or "this method is not implemented".
class ChannelReply {
public:
    enum class Kind { success, error, notImplemented };

    static ChannelReply success(QVariant result = {});
    static ChannelReply error(QString code, QString message = {}, QVariant details = {});
    static ChannelReply notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::success; }
    const QVariant &result() const { return m_result; }
    // The error of an error reply (a failure with an empty code for the other kinds).
    ChannelFailure failure() const;

private:
    Kind m_kind = Kind::success;
    QVariant m_result;
    QString m_code;
    QString m_message;
    QVariant m_details;
};

} // namespace lumaroq
