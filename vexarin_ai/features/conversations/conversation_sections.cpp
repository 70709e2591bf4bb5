#include "vexarin_ai/features/conversations/conversation_sections.h"

#include "vexarin_ai/features/conversations/fold_for_search.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace lumaroq {

namespace {

// Instants as milliseconds since the epoch: compared once per row instead of converting the time
// zone at every comparison.
std::optional<qint64> instantOf(const ConversationSummary &row)
{
    if (!row.lastMessageAt || !row.lastMessageAt->isValid())
        return std::nullopt;
    return row.lastMessageAt->toMSecsSinceEpoch();
}

// The midnight that begins the local calendar date.
qint64 localMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

// Positions of the rows in an order that keeps equal rows in their input order.
template<typename Less>
std::vector<qsizetype> stableOrder(qsizetype count, Less less)
{
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

QList<ConversationSummary> pick(const QList<ConversationSummary> &rows, const std::vector<qsizetype> &order)
{
    QList<ConversationSummary> out;
    out.reserve(rows.size());
    for (qsizetype i : order)
        out.append(rows[i]);
    return out;
}

// Rows without activity first, then the latest first.
QList<ConversationSummary> byActivity(const QList<ConversationSummary> &rows)
{
    std::vector<std::optional<qint64>> times;
    times.reserve(size_t(rows.size()));
    for (const ConversationSummary &row : rows)
        times.push_back(instantOf(row));
    const auto order = stableOrder(rows.size(), [&](qsizetype a, qsizetype b) {
        const auto &ta = times[size_t(a)];
        const auto &tb = times[size_t(b)];
        if (!ta || !tb)
            return !ta && tb;
        return *tb < *ta;
    });
    return pick(rows, order);
}

struct IdKey {
    bool number = false;
    qint64 value = 0;
    QString text;
};

IdKey idKeyOf(const QString &id)
{
    IdKey key;
    key.value = id.toLongLong(&key.number, 10);
    if (!key.number)
        key.text = id;
    return key;
}

int compareKeys(const IdKey &x, const IdKey &y)
{
    if (x.number != y.number)
        return x.number ? -1 : 1;
    if (x.number)
        return x.value < y.value ? -1 : (x.value > y.value ? 1 : 0);
    return QString::compare(x.text, y.text, Qt::CaseSensitive);
}

} // namespace

QString conversationSortName(ConversationSort sort)
{
    switch (sort) {
    case ConversationSort::lastActivity:
        return QStringLiteral("lastActivity");
    case ConversationSort::created:
        return QStringLiteral("created");
    case ConversationSort::title:
        return QStringLiteral("title");
    }
    return QStringLiteral("lastActivity");
}

std::optional<ConversationSort> conversationSortNamed(const QString &name)
{
    for (ConversationSort sort : {ConversationSort::lastActivity, ConversationSort::created, ConversationSort::title}) {
        if (conversationSortName(sort) == name)
            return sort;
    }
    return std::nullopt;
}

int compareConversationIds(const QString &x, const QString &y)
{
    return compareKeys(idKeyOf(x), idKeyOf(y));
}

QList<ConversationSection> groupConversations(const QList<ConversationSummary> &rows, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const qint64 todayStart = localMidnight(today);
    const qint64 yesterdayStart = localMidnight(today.addDays(-1));
    const qint64 weekStart = localMidnight(today.addDays(-7));

    constexpr int groups = 5; // every group but `all`
    std::array<QList<ConversationSummary>, groups> buckets;
    for (const ConversationSummary &row : rows) {
        ConversationGroup group = ConversationGroup::today;
        if (row.pinned) {
            group = ConversationGroup::pinned;
        } else if (const auto at = instantOf(row); at && *at < todayStart) {
            if (*at >= yesterdayStart)
                group = ConversationGroup::yesterday;
            else if (*at >= weekStart)
                group = ConversationGroup::previous7;
            else
                group = ConversationGroup::older;
        }
        buckets[size_t(group)].append(row);
    }
    QList<ConversationSection> sections;
    for (int g = 0; g < groups; ++g) {
        if (!buckets[size_t(g)].isEmpty())
            sections.append({ConversationGroup(g), std::move(buckets[size_t(g)])});
    }
    return sections;
}

QList<ConversationSection> sortConversations(const QList<ConversationSummary> &rows, ConversationSort sort,
                                             const QDateTime &now, const ConversationTitleOf &titleOf)
{
    if (sort == ConversationSort::lastActivity) {
        QList<ConversationSection> sections = groupConversations(rows, now);
        for (ConversationSection &section : sections) {
            if (section.group != ConversationGroup::pinned)
                section.conversations = byActivity(section.conversations);
        }
        return sections;
    }

    QList<ConversationSummary> pinned;
    QList<ConversationSummary> others;
    for (const ConversationSummary &row : rows)
        (row.pinned ? pinned : others).append(row);

    std::vector<qsizetype> order;
    if (sort == ConversationSort::created) {
        std::vector<IdKey> keys;
        keys.reserve(size_t(others.size()));
        for (const ConversationSummary &row : others)
            keys.push_back(idKeyOf(row.id));
        // Higher ids first.
        order = stableOrder(others.size(), [&](qsizetype a, qsizetype b) {
            return compareKeys(keys[size_t(b)], keys[size_t(a)]) < 0;
        });
    } else {
        std::vector<QString> folded;
        folded.reserve(size_t(others.size()));
        for (const ConversationSummary &row : others)
            folded.push_back(foldForSearch(titleOf ? titleOf(row) : row.title));
        order = stableOrder(others.size(), [&](qsizetype a, qsizetype b) {
            return QString::compare(folded[size_t(a)], folded[size_t(b)], Qt::CaseSensitive) < 0;
        });
    }

    QList<ConversationSection> sections;
    if (!pinned.isEmpty())
        sections.append({ConversationGroup::pinned, pinned});
    if (!others.isEmpty())
        sections.append({ConversationGroup::all, pick(others, order)});
    return sections;
}

} // namespace lumaroq
