#include "vexarin_ai/features/conversations/conversation_sections.h"
#include "vexarin_ai/features/conversations/fold_for_search.h"

#include "testing/zone_guard.h"

#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

QDateTime local(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

QDateTime utc(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

ConversationSummary row(const char *id, std::optional<QDateTime> at = std::nullopt, bool pinned = false,
                        const char *title = "")
{
    ConversationSummary s;
    s.id = QString::fromUtf8(id);
    s.lastMessageAt = at;
    s.pinned = pinned;
    s.title = QString::fromUtf8(title);
    return s;
}

QString groupName(ConversationGroup g)
{
    switch (g) {
    case ConversationGroup::pinned: return QStringLiteral("pinned");
    case ConversationGroup::today: return QStringLiteral("today");
    case ConversationGroup::yesterday: return QStringLiteral("yesterday");
    case ConversationGroup::previous7: return QStringLiteral("previous7");
    case ConversationGroup::older: return QStringLiteral("older");
    case ConversationGroup::all: return QStringLiteral("all");
    }
    return {};
}

// "group: id id | group: id" — the sections as the list shows them.
std::string layoutOf(const QList<ConversationSection> &sections)
{
    QStringList parts;
    for (const ConversationSection &section : sections) {
        QStringList ids;
        for (const ConversationSummary &s : section.conversations)
            ids.append(s.id);
        parts.append(groupName(section.group) + QStringLiteral(": ") + ids.join(u' '));
    }
    return parts.join(QStringLiteral(" | ")).toStdString();
}

std::string groupOf(const ConversationSummary &summary, const QDateTime &now)
{
    const auto sections = groupConversations({summary}, now);
    return sections.size() == 1 ? groupName(sections[0].group).toStdString() : "?";
}

QString displayTitle(const ConversationSummary &s)
{
    return s.title.isEmpty() ? QStringLiteral("New conversation") : s.title;
}

} // namespace

TEST(GroupConversationsTest, RowsFallIntoCalendarDaysOfLocalTime)
{
    ZoneGuard zone("Europe/Berlin");
    // 00:30 on the first of a month: yesterday is the last day of the month before.
    const QDateTime now = local(2026, 6, 1, 0, 30);
    struct Case {
        const char *why;
        ConversationSummary summary;
        const char *group;
    };
    const Case cases[] = {
        {"late on the month's last day", row("a", local(2026, 5, 31, 23, 50)), "yesterday"},
        {"exactly today's midnight", row("b", local(2026, 6, 1, 0, 0)), "today"},
        {"a moment before it", row("c", local(2026, 5, 31, 23, 59, 59)), "yesterday"},
        {"yesterday's midnight", row("d", local(2026, 5, 31, 0, 0)), "yesterday"},
        {"a moment before yesterday", row("e", local(2026, 5, 30, 23, 59, 59)), "previous7"},
        {"seven days ago at midnight", row("f", local(2026, 5, 25, 0, 0)), "previous7"},
        {"eight days ago at noon", row("g", local(2026, 5, 24, 12, 0)), "older"},
        {"later than now", row("h", local(2026, 6, 3, 9, 0)), "today"},
        {"no activity", row("i"), "today"},
        {"pinned, active last year", row("j", local(2025, 2, 1, 8, 0), true), "pinned"},
        {"pinned without activity", row("k", std::nullopt, true), "pinned"},
        // Instants in UTC against local midnights: 22:00Z is midnight in Berlin's summer time.
        {"UTC at local midnight", row("l", utc(2026, 5, 31, 22, 0)), "today"},
        {"UTC just before it", row("m", utc(2026, 5, 31, 21, 59, 59)), "yesterday"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(groupOf(c.summary, now), c.group);
    }
}

TEST(GroupConversationsTest, MidnightsAreCalendarMidnightsAcrossDaylightSavingChanges)
{
    ZoneGuard zone("Europe/Berlin");
    struct Case {
        const char *why;
        QDateTime now;
        QDateTime at;
        const char *group;
    };
    const Case cases[] = {
        // Spring, 29 March 2026 is 23 hours long: yesterday began at 23:00Z, not 22:00Z.
        {"spring: within 24 hours but before yesterday's midnight", local(2026, 3, 30, 0, 30),
         utc(2026, 3, 28, 22, 30), "previous7"},
        {"spring: yesterday's midnight", local(2026, 3, 30, 0, 30), utc(2026, 3, 28, 23, 0), "yesterday"},
        {"spring: within 7×24 hours but before the week's midnight", local(2026, 3, 30, 0, 30),
         utc(2026, 3, 22, 22, 30), "older"},
        {"spring: the week's midnight", local(2026, 3, 30, 0, 30), utc(2026, 3, 22, 23, 0), "previous7"},
        // Autumn, 25 October 2026 is 25 hours long: yesterday began at 22:00Z, not 23:00Z.
        {"autumn: more than 24 hours ago but on yesterday's date", local(2026, 10, 26, 0, 30),
         utc(2026, 10, 24, 22, 30), "yesterday"},
        {"autumn: just before yesterday's midnight", local(2026, 10, 26, 0, 30), utc(2026, 10, 24, 21, 59),
         "previous7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(groupOf(row("x", c.at), c.now), c.group);
    }
}

TEST(GroupConversationsTest, SectionsComeInDisplayOrderWithoutEmptyOnesAndKeepTheInputOrder)
{
    ZoneGuard zone("Europe/Berlin");
    const QDateTime now = local(2026, 6, 10, 12, 0);
    const QList<ConversationSummary> rows = {
        row("old1", local(2026, 1, 1, 9, 0)),   row("t1", local(2026, 6, 10, 8, 0)),
        row("p1", local(2026, 6, 10, 9, 0), true), row("old2", local(2026, 2, 1, 9, 0)),
        row("t2", local(2026, 6, 10, 11, 0)),   row("p2", std::nullopt, true),
    };
    EXPECT_EQ(layoutOf(groupConversations(rows, now)), "pinned: p1 p2 | today: t1 t2 | older: old1 old2");
    EXPECT_TRUE(groupConversations({}, now).isEmpty());
}

TEST(SortConversationsTest, EachSortMakesItsSectionsAndBreaksTiesByInputOrder)
{
    ZoneGuard zone("Europe/Berlin");
    const QDateTime now = local(2026, 6, 10, 12, 0);
    const QDateTime nine = local(2026, 6, 10, 9, 0);
    struct Case {
        const char *why;
        QList<ConversationSummary> rows;
        ConversationSort sort;
        const char *layout;
    };
    const Case cases[] = {
        {"activity: newest first, a row without activity before them, pinned rows as given",
         {row("p2", local(2026, 1, 1, 9, 0), true), row("a", local(2026, 6, 10, 8, 0)), row("p1", nine, true),
          row("b", local(2026, 6, 10, 10, 0)), row("c")},
         ConversationSort::lastActivity, "pinned: p2 p1 | today: c b a"},
        {"activity: equal times and rows without activity keep their order",
         {row("a", nine), row("n1"), row("b", nine), row("n2"), row("c", local(2026, 6, 9, 9, 0))},
         ConversationSort::lastActivity, "today: n1 n2 a b | yesterday: c"},
        {"created: numbers by value, newest first", {row("9"), row("10"), row("100"), row("2")},
         ConversationSort::created, "all: 100 10 9 2"},
        {"created: texts by code unit, descending", {row("a10"), row("a9"), row("B1")}, ConversationSort::created,
         "all: a9 a10 B1"},
        {"created: a mix orders texts before numbers, never in a cycle", {row("2"), row("1a"), row("10")},
         ConversationSort::created, "all: 1a 10 2"},
        {"created: negative ids below the others", {row("-5"), row("3"), row("0"), row("-40")},
         ConversationSort::created, "all: 3 0 -5 -40"},
        {"activity: times before 1970 still newest first",
         {row("a", local(1960, 1, 1, 9, 0)), row("b", local(1969, 12, 31, 9, 0)), row("c", local(2026, 1, 1, 9, 0))},
         ConversationSort::lastActivity, "older: c b a"},
        {"created: one section after the pinned rows, no day groups",
         {row("3", local(2020, 1, 1, 9, 0)), row("7", std::nullopt, true), row("5", nine)},
         ConversationSort::created, "pinned: 7 | all: 5 3"},
        {"title: folded, then by code unit; equal folds keep their order",
         {row("z", nine, false, "Zebra"), row("e1", nine, false, "Élan"), row("a", nine, false, "apple"),
          row("e2", nine, false, "elan")},
         ConversationSort::title, "all: a e1 e2 z"},
        {"title: long titles alike in their first words order by the rest, a shorter one first",
         {row("d", nine, false, "Garden notes b"), row("c", nine, false, "Garden notes a"),
          row("b", nine, false, "Garden notes"), row("a", nine, false, "Garden note")},
         ConversationSort::title, "all: a b c d"},
        {"title: an untitled row sorts by its shown title",
         {row("n", nine, false, ""), row("m", nine, false, "Notes"), row("l", nine, false, "Nest")},
         ConversationSort::title, "all: l n m"},
        {"title: only pinned rows", {row("p1", nine, true, "b"), row("p2", nine, true, "a")}, ConversationSort::title,
         "pinned: p1 p2"},
        {"created: only pinned rows", {row("1", nine, true), row("2", nine, true)}, ConversationSort::created,
         "pinned: 1 2"},
        {"activity: only pinned rows", {row("1", nine, true), row("2", nine, true)}, ConversationSort::lastActivity,
         "pinned: 1 2"},
        {"no rows at all", {}, ConversationSort::title, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(layoutOf(sortConversations(c.rows, c.sort, now, displayTitle)), c.layout);
    }
}

TEST(SortConversationsTest, IdsCompareAsNumbersOnlyWhenBothAreWholeNumbers)
{
    struct Case {
        const char *x;
        const char *y;
        int sign;
    };
    const Case cases[] = {
        {"9", "10", -1}, {"-5", "3", -1}, {"10", "10", 0}, {"a10", "a9", -1}, {"a9", "a9", 0},
        {"2", "1a", -1}, {"1a", "10", 1}, {"9223372036854775807", "1", 1},
        // Beyond 64 bits it is a text, and texts follow every number.
        {"99999999999999999999", "5", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.x) + " vs " + c.y);
        const int result = compareConversationIds(QString::fromLatin1(c.x), QString::fromLatin1(c.y));
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        const int back = compareConversationIds(QString::fromLatin1(c.y), QString::fromLatin1(c.x));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << "the order is antisymmetric";
    }
}

TEST(SortConversationsTest, SortNamesAreTheStoredForm)
{
    for (ConversationSort sort : {ConversationSort::lastActivity, ConversationSort::created, ConversationSort::title})
        EXPECT_EQ(conversationSortNamed(conversationSortName(sort)), sort);
    EXPECT_EQ(conversationSortName(ConversationSort::lastActivity), "lastActivity");
    EXPECT_EQ(conversationSortNamed(QStringLiteral("Title")), std::nullopt) << "names are exact";
    EXPECT_EQ(conversationSortNamed(QString()), std::nullopt);
}

TEST(FoldForSearchTest, LowerCasesAndTakesOffTheTablesAccents)
{
    struct Case {
        const char *why;
        QString text;
        QString folded;
    };
    const Case cases[] = {
        {"sharp s becomes two letters", QStringLiteral("Straße"), QStringLiteral("strasse")},
        {"upper-case letters reach the table through lower-casing", QStringLiteral("ŁÓDŹ"), QStringLiteral("lodz")},
        {"capital I with dot above folds to a plain i", QStringLiteral("İstanbul"), QStringLiteral("istanbul")},
        {"dotless i", QStringLiteral("Işık"), QStringLiteral("isik")},
        {"letters outside the table keep their accents", QStringLiteral("őřțăą"), QStringLiteral("őřțăą")},
        {"other combining dots above go too", QStringLiteral("a\u0307b"), QStringLiteral("ab")},
        {"digits, punctuation and other scripts stay", QStringLiteral("Ω 1.2-Ж"), QStringLiteral("ω 1.2-ж")},
        {"a pair of surrogates is one code point, kept", QStringLiteral("x\U0001F600é"), QStringLiteral("x\U0001F600e")},
        {"a lone surrogate is copied", QString(QChar(0xD800)) + QStringLiteral("É"),
         QString(QChar(0xD800)) + QStringLiteral("e")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(foldForSearch(c.text), c.folded);
    }

    // The whole table of 52 letters, as the accent table lists them.
    struct Letters {
        const char16_t *letters;
        const char *replacement;
    };
    const Letters table[] = {
        {u"àáâãäåā", "a"}, {u"çčć", "c"}, {u"èéêëēę", "e"}, {u"ğģ", "g"}, {u"ìíîïıī", "i"}, {u"ķ", "k"},
        {u"ļł", "l"},      {u"ñńņ", "n"}, {u"òóôõöøō", "o"}, {u"şšś", "s"}, {u"ß", "ss"}, {u"ùúûüūů", "u"},
        {u"ýÿ", "y"},      {u"žźż", "z"},
    };
    int count = 0;
    for (const Letters &entry : table) {
        for (const QChar letter : QString::fromUtf16(entry.letters)) {
            ++count;
            EXPECT_EQ(foldForSearch(QString(letter)), QString::fromLatin1(entry.replacement))
                << QString(letter).toStdString();
        }
    }
    EXPECT_EQ(count, 52);
}

TEST(ConversationSearchTest, AFoldedQueryIsFoundAnywhereInTheFoldedTitle)
{
    struct Case {
        const char *why;
        QString query;
        QString title;
        bool matches;
    };
    const Case cases[] = {
        {"accents and case do not matter", QStringLiteral("muller"), QStringLiteral("Dr. Müller"), true},
        {"the query is trimmed", QStringLiteral("  MÜL "), QStringLiteral("Müller"), true},
        {"a letter outside the table matches only itself", QStringLiteral("ő"), QStringLiteral("Győr"), true},
        {"...and not its plain letter", QStringLiteral("ő"), QStringLiteral("Gyor"), false},
        {"...nor the plain letter it", QStringLiteral("o"), QStringLiteral("Győr"), false},
        {"contiguous only", QStringLiteral("ml"), QStringLiteral("Müller"), false},
        {"a query that folds to nothing matches every title", QStringLiteral("\u0307"), QStringLiteral("Notes"), true},
        {"the shown title of an untitled row", QStringLiteral("new conv"), QStringLiteral("New conversation"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ConversationSearch search(c.query);
        EXPECT_TRUE(search.active());
        EXPECT_EQ(search.matches(c.title), c.matches);
    }
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\n")}) {
        const ConversationSearch search(blank);
        EXPECT_FALSE(search.active()) << "a query of spaces filters nothing";
        EXPECT_TRUE(search.matches(QStringLiteral("anything")));
    }
}

TEST(ConversationOrderTest, KeptBetweenChangesItShowsWhatAFreshSortOfTheMatchingRowsShows)
{
    ZoneGuard zone("Europe/Berlin");
    struct State {
        QList<ConversationSummary> rows;
        ConversationSort sort = ConversationSort::lastActivity;
        QDateTime now;
        QString query;
        ConversationSummary kept; // a row taken out, to be put back
    };
    struct Step {
        const char *why;
        std::function<void(State &)> change;
        bool shownChanges;
    };
    const Step steps[] = {
        {"the first rows", [](State &) {}, true},
        {"nothing changed", [](State &) {}, false},
        {"a row renamed in place", [](State &s) { s.rows[1].title = QStringLiteral("Zucchini"); }, true},
        {"a row pinned", [](State &s) { s.rows[2].pinned = true; }, true},
        {"a row gone and one new at the head",
         [](State &s) {
             s.rows.removeAt(2);
             s.rows.prepend(row("9", local(2026, 6, 10, 11, 0), false, "Budget"));
         },
         true},
        {"the same rows in a new list", [](State &s) { s.rows = QList<ConversationSummary>(s.rows.begin(), s.rows.end()); },
         false},
        {"two rows swap places", [](State &s) { s.rows.swapItemsAt(0, 4); }, true},
        {"a query", [](State &s) { s.query = QStringLiteral("e"); }, true},
        {"the query narrowed", [](State &s) { s.query = QStringLiteral("ec"); }, true},
        {"the query narrowed, matching the same rows", [](State &s) { s.query = QStringLiteral("ecl"); }, false},
        {"the query narrowed to nothing", [](State &s) { s.query = QStringLiteral("eclx"); }, true},
        {"the query widened again", [](State &s) { s.query = QStringLiteral("u"); }, true},
        {"a row renamed out of the results", [](State &s) { s.rows[0].title = QStringLiteral("Plan"); }, true},
        {"the sort by title", [](State &s) { s.sort = ConversationSort::title; }, true},
        {"a row gone under the title sort", [](State &s) { s.kept = s.rows.takeAt(4); }, true},
        {"it comes back after its namesake: ties keep the rows' order",
         [](State &s) { s.rows.insert(5, s.kept); }, true},
        {"the query cleared", [](State &s) { s.query.clear(); }, true},
        {"the sort by creation", [](State &s) { s.sort = ConversationSort::created; }, true},
        {"a row in the middle gone under the creation sort", [](State &s) { s.kept = s.rows.takeAt(2); }, true},
        {"it comes back", [](State &s) { s.rows.insert(2, s.kept); }, true},
        {"a row gone, another renamed and a new one at the end",
         [](State &s) {
             s.rows.removeAt(1);
             s.rows[3].title = QStringLiteral("Aardvark");
             s.rows.append(row("10", std::nullopt, true, "Zebra"));
         },
         true},
        {"the day moves on under the creation sort", [](State &s) { s.now = s.now.addDays(1); }, false},
        {"back to activity, a day later", [](State &s) { s.sort = ConversationSort::lastActivity; }, true},
        {"the day moves on again", [](State &s) { s.now = s.now.addDays(1); }, true},
        {"to the title sort", [](State &s) { s.sort = ConversationSort::title; }, true},
        {"back to activity, the rows as they were", [](State &s) { s.sort = ConversationSort::lastActivity; }, true},
        {"to the title sort again", [](State &s) { s.sort = ConversationSort::title; }, true},
        {"a row renamed under the title sort", [](State &s) { s.rows[2].title = QStringLiteral("Apricot"); }, true},
        {"back to activity after the change", [](State &s) { s.sort = ConversationSort::lastActivity; }, true},
        {"to the creation sort", [](State &s) { s.sort = ConversationSort::created; }, true},
        {"the day moves on under it", [](State &s) { s.now = s.now.addDays(6); }, false},
        {"back to activity, days later", [](State &s) { s.sort = ConversationSort::lastActivity; }, true},
        {"every row gone", [](State &s) { s.rows.clear(); }, true},
    };
    State state;
    state.now = local(2026, 6, 10, 12, 0);
    state.rows = {row("1", local(2026, 6, 10, 9, 0), false, "Garden plan"),
                  row("2", local(2026, 6, 9, 9, 0), false, "Bus times"),
                  row("3", std::nullopt, false, ""),
                  row("4", local(2026, 6, 4, 9, 0), true, "Taxes"),
                  row("5", local(2026, 5, 1, 9, 0), false, "Éclair recipe"),
                  row("6", local(2026, 6, 8, 9, 0), false, "Budget")};
    ConversationOrder order(displayTitle);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.why);
        step.change(state);
        const ConversationSearch search(state.query);
        EXPECT_EQ(order.update(state.rows, state.sort, state.now, search), step.shownChanges);
        EXPECT_TRUE(order.rows().isSharedWith(state.rows)) << "reading the rows must not copy them";
        QList<ConversationSummary> matching;
        for (const ConversationSummary &r : state.rows) {
            if (search.matches(displayTitle(r)))
                matching.append(r);
        }
        const QList<ConversationSection> fresh = sortConversations(matching, state.sort, state.now, displayTitle);
        EXPECT_EQ(layoutOf(order.sections()), layoutOf(fresh));
        EXPECT_EQ(order.sections(), fresh) << "the shown rows carry their latest data";
    }
}

} // namespace lumaroq::test
