#include "vexarin_ai/api/records/transcription.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

Transcription Transcription::fromJson(const Json &input)
{
    return Transcription {json::text(json::member(json::unwrap(input), "text")).trimmed()};
}

} // namespace lumaroq
