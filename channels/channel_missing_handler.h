#pragma once

#include <QString>

#include <exception>
#include <string>

namespace lumaroq {

// A method call that nothing on the other side answers: no handler is registered for the channel,
// or its handler does not implement the method.
class ChannelMissingHandler : public std::exception {
public:
    ChannelMissingHandler(QString channel, QString method);

    const QString &channel() const { return m_channel; }
    const QString &method() const { return m_method; }

    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_channel;
    QString m_method;
    std::string m_what;
};

} // namespace lumaroq
