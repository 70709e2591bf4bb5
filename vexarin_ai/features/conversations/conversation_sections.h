#pragma once

#include "vexarin_ai/api/conversation_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace lumaroq {

// The orders in which the library can be shown. The names are also the stored form of the setting.
enum class ConversationSort { lastActivity, created, title };

QString conversationSortName(ConversationSort sort);
// None for a text that names no sort.
std::optional<ConversationSort> conversationSortNamed(const QString &name);

// In display order.
enum class ConversationGroup { pinned, today, yesterday, previous7, older, all };

// One section of the shown library; made fresh by every call below.
struct ConversationSection {
    ConversationGroup group = ConversationGroup::all;
    QList<ConversationSummary> conversations; // in display order

    bool operator==(const ConversationSection &) const = default;
};

// The rows by the calendar day of their last activity in local time, as of now: pinned, today
// (also rows without activity, and times later than now), yesterday, the six days before, older.
// The boundaries are local midnights, which are not whole days apart across a change of daylight
// saving time. Rows keep their input order; empty groups are left out; never `all`.
QList<ConversationSection> groupConversations(const QList<ConversationSummary> &rows, const QDateTime &now);

using ConversationTitleOf = std::function<QString(const ConversationSummary &)>;

// The sections the library shows. Last activity: the day groups, pinned rows in the input order and
// every other group newest first (rows without activity first). Created and title: the pinned rows
// in the input order, then one `all` section by id (newest first) or by folded display title. Ties
// keep the input order.
QList<ConversationSection> sortConversations(const QList<ConversationSummary> &rows, ConversationSort sort,
                                             const QDateTime &now, const ConversationTitleOf &titleOf);

// The order of two ids under the created sort, before reversing it: below zero when x comes first.
// Whole numbers (signed 64-bit) come first, by value, then every other text by its UTF-16 code
// units. On lists of one kind this is plain numeric or plain text order; mixing the two kinds must
// still give one order, or a sort would have none to follow.
int compareConversationIds(const QString &x, const QString &y);

} // namespace lumaroq
