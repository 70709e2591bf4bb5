#include "vexarin_ai/features/recipes/recipe_form.h"

#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_kit/format/vexarin_numbers.h"

namespace lumaroq {

std::optional<QString> recipeFieldError(const RecipeParam &param, const QString &text, const AppStrings &strings)
{
    const QString trimmed = text.trimmed();
    if (param.type == RecipeParamType::number && !trimmed.isEmpty() && !VexarinNumbers::tryParseLocale(trimmed))
        return strings.invalidNumber();
    if (trimmed.isEmpty() && param.required)
        return strings.required();
    return std::nullopt;
}

Json recipeValues(const QList<RecipeParam> &params, const QHash<QString, QString> &texts,
                  const QHash<QString, bool> &flags)
{
    Json values = Json::object();
    for (const RecipeParam &param : params) {
        const std::string name = param.name.toStdString();
        if (param.type == RecipeParamType::boolean) {
            values[name] = flags.value(param.name, false);
            continue;
        }
        const QString trimmed = texts.value(param.name).trimmed();
        if (trimmed.isEmpty())
            continue;
        if (param.type == RecipeParamType::number) {
            // Validation lets only readable numbers through; one that is not is left out.
            if (const std::optional<double> number = VexarinNumbers::tryParseLocale(trimmed))
                values[name] = *number;
        } else {
            values[name] = json::str(trimmed);
        }
    }
    return values;
}

} // namespace lumaroq
