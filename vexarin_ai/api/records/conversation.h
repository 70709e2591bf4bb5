#pragma once

#include "vexarin_ai/api/records/message.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

// A conversation with its messages, as the chat loads it.
struct Conversation {
    QString title;
    std::optional<QString> projectId;
    QString model = QStringLiteral("auto"); // "auto": the service chooses
    QList<Message> messages;                // oldest first

    bool operator==(const Conversation &) const = default;

    static Conversation fromJson(const Json &j);
};

} // namespace lumaroq
