#include "vexarin_ai/api/records/model_catalog.h"

#include "vexarin_ai/api/records/record_json.h"

#include <algorithm>

namespace lumaroq {

AiModel AiModel::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    AiModel m;
    m.key = json::text(json::member(j, "key"));
    m.maker = json::text(json::member(j, "maker"));
    m.model = json::text(json::member(j, "model"));
    m.vision = json::flag(json::member(j, "vision"));
    m.tools = json::flag(json::member(j, "tools"));
    m.inputEurPer1M = json::real(json::member(j, "input_eur_per_1m"));
    m.outputEurPer1M = json::real(json::member(j, "output_eur_per_1m"));
    return m;
}

std::optional<AiModel> ModelCatalog::find(const QString &key) const
{
    if (!pickerEnabled)
        return std::nullopt;
    for (const auto &m : items) {
        if (m.key == key)
            return m;
    }
    return std::nullopt;
}

QList<ModelCatalog::Group> ModelCatalog::groups() const
{
    QList<Group> out;
    if (!pickerEnabled)
        return out;
    for (const auto &m : items) {
        auto it = std::find_if(out.begin(), out.end(), [&](const Group &g) { return g.maker == m.maker; });
        if (it == out.end())
            out.append(Group {m.maker, {m}});
        else
            it->models.append(m);
    }
    return out;
}

ModelCatalog ModelCatalog::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    ModelCatalog c;
    c.pickerEnabled = json::flag(json::member(j, "picker_enabled"));
    for (auto &m : recordjson::listOf<AiModel>(json::member(j, "items"))) {
        if (!m.key.isEmpty())
            c.items.append(std::move(m));
    }
    return c;
}

} // namespace lumaroq
