#pragma once

#include <QString>

#include <stdexcept>

namespace lumaroq {

// An operation of a chat refused because of the chat's own state, not the service: a fork at a
// message that cannot be forked ("not forkable"), or at a message sent since the chat was opened
// that the service's copy of the conversation does not hold ("message not found"). Shown with the
// general failure text.
class ChatStateError : public std::logic_error {
public:
    explicit ChatStateError(const QString &message)
        : std::logic_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromStdString(what()); }
};

} // namespace lumaroq
