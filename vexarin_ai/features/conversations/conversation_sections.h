#pragma once

#include "vexarin_ai/api/records/conversation_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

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

class ConversationSearch;

// A section of a flat list of shown rows: its group and how many rows in a row it covers.
struct ConversationRun {
    ConversationGroup group = ConversationGroup::all;
    qsizetype count = 0;

    bool operator==(const ConversationRun &) const = default;
};

// The library's shown rows kept between rebuilds, in the order and sections sortConversations gives
// and filtered by a search. A long library changes a little at a time, so each row's sort and
// search keys (its folded display title, its instant, its id as a key) are made again only for the
// rows that changed; the sort runs again only when a key, the rows' sequence, the sort or the day
// changed; and a query that narrows the last one filters the last result instead of every row.
// The display titles come from titleOf, which must not change over the order's life.
class ConversationOrder {
public:
    explicit ConversationOrder(ConversationTitleOf titleOf);

    // Brings the shown rows up to date; false when they are the same as before.
    bool update(const QList<ConversationSummary> &rows, ConversationSort sort, const QDateTime &now,
                const ConversationSearch &search);

    // The shown rows as their places in rows(), top to bottom; the runs cover them in order. A list
    // of places rather than of rows: a keystroke at ten thousand rows would spend most of its time
    // copying and freeing them.
    const QList<qsizetype> &shown() const { return m_filtered; }
    const QList<ConversationRun> &runs() const { return m_runs; }
    QList<ConversationSection> sections() const;
    // The rows as last given, still shared with the caller's list: that is how an unchanged list is known at once.
    const QList<ConversationSummary> &rows() const { return m_rows; }

private:
    struct Key {
        QString folded;
        quint64 foldedHead = 0; // its first four code units, the first highest: most comparisons end there
        std::optional<qint64> instant;
        bool number = false;
        qint64 value = 0;
    };

    Key keyOf(const ConversationSummary &row) const;
    // oldOf: each row's place in the rows as last given when it is the same row there, else -1.
    void updateKeys(const QList<ConversationSummary> &rows, bool &changed, std::vector<qsizetype> &oldOf);
    ConversationGroup groupOf(qsizetype row, ConversationSort sort) const;
    bool before(qsizetype a, qsizetype b, ConversationSort sort) const;
    void sortRows(ConversationSort sort);
    // The last order carried over to the new rows: false when they moved too much for that.
    bool carryOrder(const std::vector<qsizetype> &oldOf, ConversationSort sort);
    // The orders of other sorts for the same rows, so that switching back and forth sorts once each.
    void keepOrder();
    bool takeKeptOrder(ConversationSort sort);

    ConversationTitleOf m_titleOf;
    QList<ConversationSummary> m_rows; // as last given; read through at(): operator[] would unshare it
    std::vector<Key> m_keys;           // one per row of m_rows
    std::vector<ConversationGroup> m_groups;
    std::optional<ConversationSort> m_sort;
    qint64 m_dayStarts[3] = {0, 0, 0}; // today, yesterday and seven days ago, as of the last sort
    std::vector<qsizetype> m_order;    // rows of m_rows in display order
    struct KeptOrder {
        ConversationSort sort;
        qint64 dayStarts[3];
        std::vector<ConversationGroup> groups;
        std::vector<qsizetype> order;
    };
    std::vector<KeptOrder> m_kept; // until the rows change
    bool m_searched = false;
    QString m_query;                    // folded, as last filtered
    QList<qsizetype> m_filtered;       // rows of m_rows shown, in display order
    QList<ConversationRun> m_runs;
};

// The order of two ids under the created sort, before reversing it: below zero when x comes first.
// Whole numbers (signed 64-bit) come first, by value, then every other text by its UTF-16 code
// units. On lists of one kind this is plain numeric or plain text order; mixing the two kinds must
// still give one order, or a sort would have none to follow.
int compareConversationIds(const QString &x, const QString &y);

} // namespace lumaroq
