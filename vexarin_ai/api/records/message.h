#pragma once

#include "vexarin_ai/api/records/generated_file.h"
#include "vexarin_ai/api/records/receipt.h"
#include "vexarin_ai/api/records/source.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

enum class MessageRole { user, assistant };
enum class MessageStatus { complete, pending, error };

// The wire words; anything unknown is an assistant message, a complete one.
MessageRole parseMessageRole(const QString &word);
MessageStatus parseMessageStatus(const QString &word);

// One message of a conversation. Messages the chat makes itself carry the ids "local-1", "local-2",
// … until the service's own message replaces them.
struct Message {
    QString id;
    MessageRole role = MessageRole::assistant;
    QString content; // Markdown for the assistant
    MessageStatus status = MessageStatus::complete;
    std::optional<QString> taskId; // the server task that produced or continues this answer
    std::optional<Receipt> receipt;
    bool canRetryStronger = false;
    std::optional<QDateTime> createdAt;
    QList<GeneratedFile> files;
    QList<Source> sources; // numbered 1 or more

    // What copyWith replaces; a member left out keeps the old value, so a copy can set a task id or a
    // receipt but never clear one.
    struct Changes {
        std::optional<QString> id;
        std::optional<QString> content;
        std::optional<MessageStatus> status;
        std::optional<QString> taskId;
        std::optional<Receipt> receipt;
        std::optional<QList<GeneratedFile>> files;
        std::optional<QList<Source>> sources;
    };
    Message copyWith(const Changes &changes) const;

    bool operator==(const Message &) const = default;

    static Message fromJson(const Json &j);
};

} // namespace lumaroq
