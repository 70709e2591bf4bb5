#include "vexarin_ai/api/records/assistant_settings.h"

namespace lumaroq {

AssistantSettings AssistantSettings::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    AssistantSettings s;
    s.memory = json::flag(json::member(j, "memory"));
    s.euOnly = json::flag(json::member(j, "eu_only"));
    s.contentLearning = json::flag(json::member(j, "content_learning"));
    return s;
}

} // namespace lumaroq
