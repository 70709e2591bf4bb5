#include "vexarin_ai/api/records/memory.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

Memory Memory::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    return Memory {json::text(json::member(j, "id")), json::text(json::member(j, "text"))};
}

} // namespace lumaroq
