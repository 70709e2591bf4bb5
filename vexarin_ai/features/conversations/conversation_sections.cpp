#include "vexarin_ai/features/conversations/conversation_sections.h"

#include "vexarin_ai/features/conversations/fold_for_search.h"

#include <QHash>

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

// The group of a row under the day sort, from the midnights that begin today, yesterday and the
// day seven days ago.
ConversationGroup dayGroupOf(bool pinned, const std::optional<qint64> &at, const qint64 (&starts)[3])
{
    if (pinned)
        return ConversationGroup::pinned;
    if (!at || *at >= starts[0])
        return ConversationGroup::today;
    if (*at >= starts[1])
        return ConversationGroup::yesterday;
    if (*at >= starts[2])
        return ConversationGroup::previous7;
    return ConversationGroup::older;
}

void dayStartsOf(const QDateTime &now, qint64 (&starts)[3])
{
    const QDate today = now.toLocalTime().date();
    starts[0] = localMidnight(today);
    starts[1] = localMidnight(today.addDays(-1));
    starts[2] = localMidnight(today.addDays(-7));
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
    qint64 starts[3];
    dayStartsOf(now, starts);
    constexpr int groups = 5; // every group but `all`
    std::array<QList<ConversationSummary>, groups> buckets;
    for (const ConversationSummary &row : rows)
        buckets[size_t(dayGroupOf(row.pinned, instantOf(row), starts))].append(row);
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
    ConversationOrder order(titleOf);
    order.update(rows, sort, now, ConversationSearch(QString()));
    return order.sections();
}

ConversationOrder::ConversationOrder(ConversationTitleOf titleOf) : m_titleOf(std::move(titleOf)) {}

ConversationOrder::Key ConversationOrder::keyOf(const ConversationSummary &row) const
{
    Key key;
    key.folded = foldForSearch(m_titleOf ? m_titleOf(row) : row.title);
    for (qsizetype i = 0; i < 4; ++i)
        key.foldedHead = key.foldedHead << 16 | (i < key.folded.size() ? key.folded.at(i).unicode() : 0u);
    key.instant = instantOf(row);
    key.value = row.id.toLongLong(&key.number, 10);
    return key;
}

void ConversationOrder::updateKeys(const QList<ConversationSummary> &rows, bool &changed,
                                   std::vector<qsizetype> &oldOf)
{
    changed = false;
    oldOf.clear();
    if (rows.isSharedWith(m_rows) && m_keys.size() == size_t(rows.size()))
        return;
    // Most changes touch a row or two: rows are matched where the last match leaves off, then one
    // row on (a row went) or one row back (a row came), and by id only where the sequence moved more.
    std::vector<Key> keys;
    keys.reserve(size_t(rows.size()));
    oldOf.reserve(size_t(rows.size()));
    std::optional<QHash<QString, qsizetype>> byId;
    changed = rows.size() != m_rows.size();
    const qsizetype oldCount = m_rows.size();
    qsizetype next = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ConversationSummary &row = rows.at(i);
        qsizetype old = -1;
        if (next < oldCount && m_rows.at(next).id == row.id) {
            old = next;
        } else {
            changed = true;
            if (next + 1 < oldCount && m_rows.at(next + 1).id == row.id) {
                old = next + 1;
            } else if (!(next < oldCount && i + 1 < rows.size() && rows.at(i + 1).id == m_rows.at(next).id)) {
                if (!byId) {
                    byId.emplace();
                    byId->reserve(oldCount);
                    for (qsizetype j = 0; j < oldCount; ++j)
                        byId->insert(m_rows.at(j).id, j);
                }
                old = byId->value(row.id, -1);
            }
        }
        if (old >= 0)
            next = old + 1;
        if (old >= 0 && m_rows.at(old) == row) {
            keys.push_back(m_keys[size_t(old)]);
            oldOf.push_back(old);
        } else {
            changed = true;
            keys.push_back(keyOf(row));
            oldOf.push_back(-1);
        }
    }
    m_rows = rows;
    m_keys = std::move(keys);
}

ConversationGroup ConversationOrder::groupOf(qsizetype row, ConversationSort sort) const
{
    const bool pinned = m_rows.at(row).pinned;
    return sort == ConversationSort::lastActivity ? dayGroupOf(pinned, m_keys[size_t(row)].instant, m_dayStarts)
                                                  : (pinned ? ConversationGroup::pinned : ConversationGroup::all);
}

// The display order, before ties: pinned rows keep their input order; ties keep it everywhere.
bool ConversationOrder::before(qsizetype a, qsizetype b, ConversationSort sort) const
{
    const ConversationGroup ga = m_groups[size_t(a)];
    const ConversationGroup gb = m_groups[size_t(b)];
    if (ga != gb)
        return ga < gb;
    if (ga == ConversationGroup::pinned)
        return false;
    const Key &ka = m_keys[size_t(a)];
    const Key &kb = m_keys[size_t(b)];
    switch (sort) {
    case ConversationSort::lastActivity:
        // Rows without activity first, then the latest first.
        if (!ka.instant || !kb.instant)
            return !ka.instant && kb.instant;
        return *kb.instant < *ka.instant;
    case ConversationSort::created:
        // Higher ids first.
        if (ka.number != kb.number)
            return kb.number;
        if (ka.number)
            return kb.value < ka.value;
        return QString::compare(m_rows.at(b).id, m_rows.at(a).id, Qt::CaseSensitive) < 0;
    case ConversationSort::title:
        // Code unit order: differing heads decide it (a short title's ends in zeros, below any unit).
        if (ka.foldedHead != kb.foldedHead)
            return ka.foldedHead < kb.foldedHead;
        return QString::compare(ka.folded, kb.folded, Qt::CaseSensitive) < 0;
    }
    return false;
}

void ConversationOrder::sortRows(ConversationSort sort)
{
    const qsizetype count = m_rows.size();
    m_groups.resize(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        m_groups[size_t(i)] = groupOf(i, sort);

    // The order of before(), packed into two numbers per row so that most comparisons read a small
    // array in place instead of two rows' keys: only ties of the numbers compare texts, and the row's
    // place breaks the rest, as a stable sort would.
    enum class Tie : quint8 { none, title, id };
    struct Entry {
        quint64 major;
        quint64 minor;
        qsizetype row;
        Tie tie;
    };
    const auto ordered = [](qint64 v) { return quint64(v) ^ (quint64(1) << 63); };
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const ConversationGroup group = m_groups[size_t(i)];
        const Key &key = m_keys[size_t(i)];
        Entry entry{quint64(group) << 56, 0, i, Tie::none};
        if (group != ConversationGroup::pinned) {
            switch (sort) {
            case ConversationSort::lastActivity:
                // Rows without activity first, then the latest first.
                if (key.instant) {
                    entry.major |= 1;
                    entry.minor = ~ordered(*key.instant);
                }
                break;
            case ConversationSort::created:
                // Higher ids first: other texts above whole numbers, each kind from its highest.
                if (key.number) {
                    entry.major |= 1;
                    entry.minor = ~ordered(key.value);
                } else {
                    entry.tie = Tie::id;
                }
                break;
            case ConversationSort::title: {
                // Code unit order: the first seven units, then the whole text.
                const auto unit = [&](qsizetype at) {
                    return quint64(at < key.folded.size() ? key.folded.at(at).unicode() : 0u);
                };
                entry.major |= unit(0) << 32 | unit(1) << 16 | unit(2);
                entry.minor = unit(3) << 48 | unit(4) << 32 | unit(5) << 16 | unit(6);
                entry.tie = Tie::title;
                break;
            }
            }
        }
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (a.major != b.major)
            return a.major < b.major;
        if (a.minor != b.minor)
            return a.minor < b.minor;
        // Equal numbers mean the same group and kind, so the same tie for both.
        if (a.tie == Tie::title) {
            const int c = QString::compare(m_keys[size_t(a.row)].folded, m_keys[size_t(b.row)].folded,
                                           Qt::CaseSensitive);
            if (c != 0)
                return c < 0;
        } else if (a.tie == Tie::id) {
            const int c = QString::compare(m_rows.at(b.row).id, m_rows.at(a.row).id, Qt::CaseSensitive);
            if (c != 0)
                return c < 0;
        }
        return a.row < b.row;
    });
    m_order.resize(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        m_order[size_t(i)] = entries[size_t(i)].row;
}

bool ConversationOrder::carryOrder(const std::vector<qsizetype> &oldOf, ConversationSort sort)
{
    // A stable sort orders by the rows' keys and then their places: rows that kept their keys and
    // their sequence keep their order among themselves, and each new row goes where that order
    // puts it. A few new rows only: past that a sort is cheaper.
    constexpr qsizetype kMostNew = 16;
    const qsizetype oldCount = qsizetype(m_order.size());
    std::vector<qsizetype> newOf(size_t(oldCount), -1);
    std::vector<qsizetype> added;
    qsizetype last = -1;
    for (qsizetype i = 0; i < qsizetype(oldOf.size()); ++i) {
        const qsizetype old = oldOf[size_t(i)];
        if (old < 0) {
            added.push_back(i);
            if (qsizetype(added.size()) > kMostNew)
                return false;
        } else {
            if (old <= last || old >= oldCount)
                return false;
            last = old;
            newOf[size_t(old)] = i;
        }
    }
    std::vector<ConversationGroup> groups(oldOf.size());
    for (qsizetype i = 0; i < qsizetype(oldOf.size()); ++i) {
        const qsizetype old = oldOf[size_t(i)];
        groups[size_t(i)] = old >= 0 ? m_groups[size_t(old)] : groupOf(i, sort);
    }
    m_groups = std::move(groups);
    std::vector<qsizetype> order;
    order.reserve(oldOf.size());
    for (qsizetype old : m_order) {
        if (newOf[size_t(old)] >= 0)
            order.push_back(newOf[size_t(old)]);
    }
    for (qsizetype row : added) {
        const auto at = std::partition_point(order.begin(), order.end(), [&](qsizetype e) {
            return before(e, row, sort) || (!before(row, e, sort) && e < row);
        });
        order.insert(at, row);
    }
    m_order = std::move(order);
    return true;
}

void ConversationOrder::keepOrder()
{
    std::erase_if(m_kept, [&](const KeptOrder &kept) { return kept.sort == *m_sort; });
    KeptOrder kept{*m_sort, {m_dayStarts[0], m_dayStarts[1], m_dayStarts[2]}, std::move(m_groups), std::move(m_order)};
    m_kept.push_back(std::move(kept));
}

bool ConversationOrder::takeKeptOrder(ConversationSort sort)
{
    const auto found = std::find_if(m_kept.begin(), m_kept.end(), [&](const KeptOrder &kept) {
        // Only the day sort's groups depend on the day.
        return kept.sort == sort
            && (sort != ConversationSort::lastActivity || std::equal(m_dayStarts, m_dayStarts + 3, kept.dayStarts));
    });
    if (found == m_kept.end())
        return false;
    m_groups = std::move(found->groups);
    m_order = std::move(found->order);
    m_kept.erase(found);
    return true;
}

bool ConversationOrder::update(const QList<ConversationSummary> &rows, ConversationSort sort, const QDateTime &now,
                               const ConversationSearch &search)
{
    bool keysChanged = false;
    std::vector<qsizetype> oldOf;
    const qsizetype oldCount = m_rows.size();
    updateKeys(rows, keysChanged, oldOf);
    qint64 starts[3];
    dayStartsOf(now, starts);
    const bool dayMoved = sort == ConversationSort::lastActivity && !std::equal(starts, starts + 3, m_dayStarts);
    const bool resort = keysChanged || m_sort != sort || dayMoved;
    if (resort) {
        if (keysChanged)
            m_kept.clear();
        // Only the rows changed: the last order carries over when they changed little.
        const bool carried = m_sort == sort && !dayMoved && m_order.size() == size_t(oldCount)
            && m_groups.size() == size_t(oldCount) && carryOrder(oldOf, sort);
        // Only the sort changed: the order it leaves stays at hand for the rows as they are.
        if (!carried && !keysChanged && m_sort && *m_sort != sort)
            keepOrder();
        std::copy(starts, starts + 3, m_dayStarts);
        m_sort = sort;
        if (!carried && !takeKeptOrder(sort))
            sortRows(sort);
    }

    QList<qsizetype> filtered;
    if (!search.active()) {
        if (!resort && !m_searched)
            return false;
        filtered = QList<qsizetype>(m_order.begin(), m_order.end());
    } else {
        if (!resort && m_searched && search.folded() == m_query)
            return false;
        // Every title that contains the new query contains the last one too.
        const bool narrows = !resort && m_searched && search.folded().contains(m_query);
        const auto keep = [&](qsizetype i) {
            if (search.matchesFolded(m_keys[size_t(i)].folded))
                filtered.append(i);
        };
        if (narrows) {
            filtered.reserve(m_filtered.size());
            for (qsizetype i : std::as_const(m_filtered))
                keep(i);
        } else {
            filtered.reserve(qsizetype(m_order.size()));
            for (qsizetype i : m_order)
                keep(i);
        }
    }
    m_searched = search.active();
    m_query = search.folded();
    // Not QList's ==: on two empty lists it hands memcmp a null pointer.
    if (!resort && std::equal(filtered.cbegin(), filtered.cend(), m_filtered.cbegin(), m_filtered.cend()))
        return false;
    m_filtered = std::move(filtered);

    m_runs.clear();
    for (qsizetype i : std::as_const(m_filtered)) {
        const ConversationGroup group = m_groups[size_t(i)];
        if (m_runs.isEmpty() || m_runs.last().group != group)
            m_runs.append({group, 0});
        ++m_runs.last().count;
    }
    return true;
}

QList<ConversationSection> ConversationOrder::sections() const
{
    QList<ConversationSection> out;
    qsizetype at = 0;
    for (const ConversationRun &run : m_runs) {
        QList<ConversationSummary> rows;
        rows.reserve(run.count);
        for (qsizetype end = at + run.count; at < end; ++at)
            rows.append(m_rows.at(m_filtered.at(at)));
        out.append({run.group, std::move(rows)});
    }
    return out;
}

} // namespace lumaroq
