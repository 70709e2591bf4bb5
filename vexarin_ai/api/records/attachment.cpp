#include "vexarin_ai/api/records/attachment.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

Attachment Attachment::fromJson(const Json &input)
{
    return Attachment {json::text(json::member(json::unwrap(input), "id"))};
}

} // namespace lumaroq
