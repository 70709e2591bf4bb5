#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq::recordjson {

std::optional<QString> idOrNull(const Json &j)
{
    if (j.is_null())
        return std::nullopt;
    QString id = json::textForm(j).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QString> nonEmptyOrNull(const Json &j)
{
    auto value = json::optText(j);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

} // namespace lumaroq::recordjson
