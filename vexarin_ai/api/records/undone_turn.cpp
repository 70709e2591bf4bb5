#include "vexarin_ai/api/records/undone_turn.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

UndoneTurn UndoneTurn::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    UndoneTurn u;
    u.content = json::text(json::member(j, "content"));
    const Json &ids = json::member(j, "attachment_ids");
    if (ids.is_array()) {
        for (const auto &element : ids) {
            const QString id = json::text(element);
            if (!id.isEmpty())
                u.attachmentIds.append(id);
        }
    }
    return u;
}

} // namespace lumaroq
