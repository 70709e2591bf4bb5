#pragma once

#include <QString>

namespace lumaroq {

// The form in which the library compares titles, for search and for the title sort: lower-cased by
// the default Unicode mapping (the same for every UI language), the accents of a fixed table of 52
// letters taken off (ß becomes "ss"), and every combining dot above dropped, so that İ folds to i.
// Letters outside the table keep their accents and match only themselves.
QString foldForSearch(const QString &text);

// The library's search filter: a trimmed query, folded once, found anywhere in a folded display
// title. An empty query filters nothing; a query that folds to nothing matches every title.
class ConversationSearch {
public:
    explicit ConversationSearch(const QString &query);

    // False when the trimmed query is empty: every row stands.
    bool active() const { return m_active; }
    bool matches(const QString &displayTitle) const;
    // For a title folded already (the view keeps folded titles between rebuilds).
    bool matchesFolded(const QString &foldedTitle) const;
    // The folded query; a title that matches it contains it.
    const QString &folded() const { return m_folded; }

private:
    bool m_active = false;
    QString m_folded;
};

} // namespace lumaroq
