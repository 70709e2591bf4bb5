#include "vexarin_ai/api/records/conversation.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

Conversation Conversation::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Conversation c;
    c.title = json::text(json::member(j, "title"));
    c.projectId = recordjson::idOrNull(json::member(j, "project_id"));
    const QString model = json::text(json::member(j, "model")).trimmed();
    if (!model.isEmpty())
        c.model = model;
    c.messages = recordjson::listOf<Message>(json::member(j, "messages"));
    return c;
}

} // namespace lumaroq
