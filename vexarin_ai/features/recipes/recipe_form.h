#pragma once

#include "vexarin_ai/api/records/recipe.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

class AppStrings;

// What the text field of a number or string parameter says when Run is pressed, or none when it
// passes: the text is trimmed; a number that cannot be read gives "Enter a number.", an empty
// text of a required parameter "Required".
std::optional<QString> recipeFieldError(const RecipeParam &param, const QString &text, const AppStrings &strings);

// The parameters of a run, in the recipe's order: a boolean always, as its switch stands (off when
// never touched); a number or string only when its trimmed text is not empty, a number as the
// floating-point value read from it, a string as the trimmed text. texts and flags are keyed by
// parameter name; a name missing from them counts as empty or off.
Json recipeValues(const QList<RecipeParam> &params, const QHash<QString, QString> &texts,
                  const QHash<QString, bool> &flags);

} // namespace lumaroq
