#include "vexarin_ai/api/attachment.h"

#include "vexarin_ai/api/record_json.h"

namespace lumaroq {

Attachment Attachment::fromJson(const Json &input)
{
    return Attachment {json::text(json::member(json::unwrap(input), "id"))};
}

} // namespace lumaroq
