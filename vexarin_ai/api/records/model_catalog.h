#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

// One model of the catalogue.
struct AiModel {
    QString key;   // what a message sends as its model
    QString maker;
    QString model; // display name
    bool vision = false; // accepts images
    bool tools = false;  // can call tools
    double inputEurPer1M = 0;
    double outputEurPer1M = 0;

    bool operator==(const AiModel &) const = default;

    static AiModel fromJson(const Json &j);
};

// The models the user may choose from.
struct ModelCatalog {
    bool pickerEnabled = false; // whether the user may choose at all
    QList<AiModel> items;       // never a model without key

    struct Group {
        QString maker;
        QList<AiModel> models;

        bool operator==(const Group &) const = default;
    };

    // While the picker is off there is nothing to find and nothing to group.
    std::optional<AiModel> find(const QString &key) const;
    // One group per maker, in order of the maker's first model; models keep the catalogue's order.
    QList<Group> groups() const;

    bool operator==(const ModelCatalog &) const = default;

    static ModelCatalog fromJson(const Json &j);
};

} // namespace lumaroq
