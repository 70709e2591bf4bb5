#pragma once

#include "vexarin_ai/api/records/message.h"
#include "vexarin_ai/api/records/receipt.h"

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

#include <optional>
#include <variant>

namespace lumaroq {

// The turn's server task and a message id.
struct ChatTaskEvent {
    QString taskId;
    QString messageId;
};

// The next piece of the answer's text.
struct ChatDeltaEvent {
    QString text;
};

// The server task as which the turn goes on after the stream; the chat polls it.
struct ChatPendingEvent {
    QString taskId;
};

// The turn's steps, tier and cost.
struct ChatReceiptEvent {
    Receipt receipt;
};

// The service's failure for the turn; the stream goes on after it.
struct ChatErrorEvent {
    QString code;
    QString message;
    std::optional<QString> scope; // which free allowance ran out
};

// The finished answer.
struct ChatMessageEvent {
    Message message;
};

// The service's end of the turn.
struct ChatDoneEvent {
};

// One event of a streamed answer.
using ChatEvent = std::variant<ChatTaskEvent, ChatDeltaEvent, ChatPendingEvent, ChatReceiptEvent, ChatErrorEvent,
                               ChatMessageEvent, ChatDoneEvent>;

// The chat event of one server-sent event, or none for a type it does not know. Data that is not a
// JSON object counts as an empty one.
std::optional<ChatEvent> chatEventFrom(const QString &type, const Json &data);

} // namespace lumaroq
