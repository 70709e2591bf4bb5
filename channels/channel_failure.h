#pragma once

#include <QString>
#include <QVariant>

#include <exception>
#include <string>

namespace lumaroq {

// A failure that the other side of a channel reported: an error reply to a method call, or an
// error event of a stream.
class ChannelFailure : public std::exception {
public:
    ChannelFailure(QString code, QString message = {}, QVariant details = {});

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariant &details() const { return m_details; }

    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
    std::string m_what;
};

} // namespace lumaroq
