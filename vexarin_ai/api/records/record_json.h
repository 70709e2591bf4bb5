#pragma once

// The reading rules that the assistant records share, on top of the kit's lenient readers. Private
// to the records of this folder.

#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

struct GeneratedFile;
struct Source;

namespace recordjson {

// An id that may be absent: trimmed, and an empty id counts as none.
std::optional<QString> idOrNull(const Json &j);
// An optional text where the service sends "" for "none".
std::optional<QString> nonEmptyOrNull(const Json &j);

// A list of records: every element of a list becomes a record (one that is not an object gets
// every default); anything but a list gives no records.
template<typename T>
QList<T> listOf(const Json &j)
{
    QList<T> out;
    if (!j.is_array())
        return out;
    out.reserve(qsizetype(j.size()));
    for (const auto &element : j)
        out.append(T::fromJson(element));
    return out;
}

// The generated files of a list, skipping elements that are not objects.
QList<GeneratedFile> files(const Json &j);
// The cited sources of a list, skipping elements that are not objects and sources numbered below 1.
QList<Source> sources(const Json &j);

} // namespace recordjson

} // namespace lumaroq
