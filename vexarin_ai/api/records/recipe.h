#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

enum class RecipeParamType { string, number, boolean };

// One field of a recipe's form.
struct RecipeParam {
    QString name;
    RecipeParamType type = RecipeParamType::string;
    QString description;
    bool required = false;

    bool operator==(const RecipeParam &) const = default;

    // The service sends the parameters as an object from name to description; the form shows them
    // in that object's order. Anything but an object gives no parameters.
    static QList<RecipeParam> listFrom(const Json &params);
};

// A form that starts a multi-step task on the service.
struct Recipe {
    QString id;
    QString name;
    QString description;
    QList<RecipeParam> params;
    qint64 runs = 0; // how often the user has run it
    std::optional<QDateTime> lastRunAt;

    bool operator==(const Recipe &) const = default;

    static Recipe fromJson(const Json &j);
};

} // namespace lumaroq
