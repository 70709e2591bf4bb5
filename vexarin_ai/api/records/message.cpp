#include "vexarin_ai/api/records/message.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

MessageRole parseMessageRole(const QString &word)
{
    return word == u"user" ? MessageRole::user : MessageRole::assistant;
}

MessageStatus parseMessageStatus(const QString &word)
{
    if (word == u"pending")
        return MessageStatus::pending;
    if (word == u"error")
        return MessageStatus::error;
    return MessageStatus::complete;
}

Message Message::copyWith(const Changes &changes) const
{
    Message m = *this;
    if (changes.id)
        m.id = *changes.id;
    if (changes.content)
        m.content = *changes.content;
    if (changes.status)
        m.status = *changes.status;
    if (changes.taskId)
        m.taskId = changes.taskId;
    if (changes.receipt)
        m.receipt = changes.receipt;
    if (changes.files)
        m.files = *changes.files;
    if (changes.sources)
        m.sources = *changes.sources;
    return m;
}

Message Message::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Message m;
    m.id = json::text(json::member(j, "id"));
    m.role = parseMessageRole(json::text(json::member(j, "role")));
    m.content = json::text(json::member(j, "content"));
    m.status = parseMessageStatus(json::text(json::member(j, "status")));
    m.taskId = json::optText(json::member(j, "task_id"));
    if (const Json &receipt = json::member(j, "receipt"); receipt.is_object())
        m.receipt = Receipt::fromJson(receipt);
    m.canRetryStronger = json::flag(json::member(j, "can_retry_stronger"));
    m.createdAt = json::date(json::member(j, "created_at"));
    m.files = recordjson::files(json::member(j, "files"));
    m.sources = recordjson::sources(json::member(j, "sources"));
    return m;
}

} // namespace lumaroq
