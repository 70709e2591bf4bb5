#include "vexarin_ai/api/records/conversation_summary.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

ConversationSummary ConversationSummary::copyWith(const Changes &changes) const
{
    ConversationSummary s = *this;
    if (changes.title)
        s.title = *changes.title;
    if (changes.pinned)
        s.pinned = *changes.pinned;
    if (changes.archived)
        s.archived = *changes.archived;
    return s;
}

ConversationSummary ConversationSummary::inProject(const std::optional<QString> &projectId) const
{
    ConversationSummary s = *this;
    s.projectId = projectId;
    return s;
}

ConversationSummary ConversationSummary::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    ConversationSummary s;
    s.projectId = recordjson::idOrNull(json::member(j, "project_id"));
    s.id = json::text(json::member(j, "id"));
    s.title = json::text(json::member(j, "title"));
    s.lastMessageAt = json::date(json::member(j, "last_message_at"));
    s.pinned = json::flag(json::member(j, "pinned"));
    s.archived = json::flag(json::member(j, "archived"));
    return s;
}

ConversationPage ConversationPage::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    ConversationPage p;
    p.items = recordjson::listOf<ConversationSummary>(json::member(j, "items"));
    p.nextCursor = recordjson::nonEmptyOrNull(json::member(j, "next_cursor"));
    return p;
}

} // namespace lumaroq
