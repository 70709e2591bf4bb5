#include "vexarin_ai/api/records/project.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

ProjectFile ProjectFile::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    ProjectFile f;
    f.id = json::text(json::member(j, "id"));
    f.name = json::text(json::member(j, "name"));
    f.size = json::integer(json::member(j, "size"));
    f.truncated = json::flag(json::member(j, "truncated"));
    return f;
}

Project Project::copyWith(QList<ProjectFile> files) const
{
    Project p = *this;
    p.files = std::move(files);
    return p;
}

Project Project::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Project p;
    p.id = json::text(json::member(j, "id"));
    p.name = json::text(json::member(j, "name"));
    p.instructions = json::optText(json::member(j, "instructions"));
    p.conversationCount = json::integer(json::member(j, "conversation_count"));
    p.updatedAt = json::date(json::member(j, "updated_at"));
    p.files = recordjson::listOf<ProjectFile>(json::member(j, "files"));
    return p;
}

} // namespace lumaroq
