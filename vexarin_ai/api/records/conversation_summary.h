#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

// One row of the conversation library.
struct ConversationSummary {
    std::optional<QString> projectId;
    QString id;
    QString title; // empty while the service has not named the conversation
    std::optional<QDateTime> lastMessageAt;
    bool pinned = false;
    bool archived = false;

    // What copyWith replaces; a member left out keeps the old value.
    struct Changes {
        std::optional<QString> title;
        std::optional<bool> pinned;
        std::optional<bool> archived;
    };
    ConversationSummary copyWith(const Changes &changes) const;
    // The same row in another project, or in none.
    ConversationSummary inProject(const std::optional<QString> &projectId) const;

    bool operator==(const ConversationSummary &) const = default;

    static ConversationSummary fromJson(const Json &j);
};

// One page of the library's list.
struct ConversationPage {
    QList<ConversationSummary> items;
    std::optional<QString> nextCursor; // none: this is the last page

    bool operator==(const ConversationPage &) const = default;

    static ConversationPage fromJson(const Json &j);
};

} // namespace lumaroq
