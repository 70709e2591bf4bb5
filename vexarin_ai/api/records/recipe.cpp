#include "vexarin_ai/api/records/recipe.h"

#include "vexarin_ai/api/records/record_json.h"

namespace lumaroq {

namespace {

RecipeParamType parseType(const Json &type)
{
    if (type == "number")
        return RecipeParamType::number;
    if (type == "boolean")
        return RecipeParamType::boolean;
    return RecipeParamType::string;
}

} // namespace

// Not unwrapped like the records: a parameter may well be called "data".
QList<RecipeParam> RecipeParam::listFrom(const Json &params)
{
    QList<RecipeParam> out;
    if (!params.is_object())
        return out;
    for (const auto &[name, description] : params.items()) {
        RecipeParam p;
        p.name = json::qs(name);
        p.type = parseType(json::member(description, "type"));
        p.description = json::text(json::member(description, "description"));
        p.required = json::flag(json::member(description, "required"));
        out.append(std::move(p));
    }
    return out;
}

Recipe Recipe::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Recipe r;
    r.id = json::text(json::member(j, "id"));
    r.name = json::text(json::member(j, "name"));
    r.description = json::text(json::member(j, "description"));
    r.params = RecipeParam::listFrom(json::member(j, "params"));
    r.runs = json::integer(json::member(j, "runs"));
    r.lastRunAt = json::date(json::member(j, "last_run_at"));
    return r;
}

} // namespace lumaroq
