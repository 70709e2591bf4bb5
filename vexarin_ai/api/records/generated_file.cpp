#include "vexarin_ai/api/records/generated_file.h"

#include "vexarin_ai/api/records/record_json.h"

#include <QSet>

namespace lumaroq {

bool GeneratedFile::expired(const QDateTime &now) const
{
    return expiresAt && *expiresAt < now;
}

GeneratedFile GeneratedFile::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    GeneratedFile f;
    f.id = json::text(json::member(j, "id"));
    f.name = json::text(json::member(j, "name"));
    f.mime = json::text(json::member(j, "mime"));
    f.kind = json::text(json::member(j, "kind"));
    f.expiresAt = json::date(json::member(j, "expires_at"));
    return f;
}

QList<GeneratedFile> mergeFiles(const QList<GeneratedFile> &old, const QList<GeneratedFile> &added)
{
    QSet<QString> seen;
    for (const auto &f : old)
        seen.insert(f.id);
    QList<GeneratedFile> kept;
    for (const auto &f : added) {
        if (!seen.contains(f.id)) {
            seen.insert(f.id);
            kept.append(f);
        }
    }
    if (kept.isEmpty())
        return old;
    return old + kept;
}

namespace recordjson {

QList<GeneratedFile> files(const Json &j)
{
    QList<GeneratedFile> out;
    if (!j.is_array())
        return out;
    for (const auto &element : j) {
        if (element.is_object())
            out.append(GeneratedFile::fromJson(element));
    }
    return out;
}

} // namespace recordjson

} // namespace lumaroq
