#include "vexarin_ai/api/records/conversation_summary.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(ConversationSummaryTest, ReadsLeniently)
{
    const auto s = ConversationSummary::fromJson(Json::parse(
        R"({"data": {"id": 17, "title": "Plans", "project_id": 3, "last_message_at": "2025-03-01",
                     "pinned": "1", "archived": "true"}})"));
    EXPECT_EQ(s.id, "17");
    EXPECT_EQ(s.title, "Plans");
    EXPECT_EQ(s.projectId, QStringLiteral("3"));
    EXPECT_EQ(s.lastMessageAt, QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_TRUE(s.pinned);
    EXPECT_TRUE(s.archived);

    const auto bare = ConversationSummary::fromJson(Json::parse(
        R"({"id": "c", "pinned": "yes", "archived": 0, "project_id": "", "last_message_at": 5})"));
    EXPECT_EQ(bare.title, "");
    EXPECT_FALSE(bare.pinned);
    EXPECT_FALSE(bare.archived);
    EXPECT_EQ(bare.projectId, std::nullopt);
    EXPECT_EQ(bare.lastMessageAt, std::nullopt);
}

TEST(ConversationSummaryTest, CopiesKeepWhatIsNotGiven)
{
    const ConversationSummary row {.projectId = QStringLiteral("p"), .id = QStringLiteral("c"),
                                   .title = QStringLiteral("Old"), .pinned = true, .archived = false};

    EXPECT_EQ(row.copyWith({}), row);
    const auto renamed = row.copyWith({.title = QStringLiteral("New")});
    EXPECT_EQ(renamed.title, "New");
    EXPECT_TRUE(renamed.pinned);
    const auto flags = row.copyWith({.pinned = false, .archived = true});
    EXPECT_FALSE(flags.pinned);
    EXPECT_TRUE(flags.archived);
    EXPECT_EQ(flags.title, "Old");
    EXPECT_EQ(flags.projectId, QStringLiteral("p"));

    const auto moved = row.inProject(QStringLiteral("q"));
    EXPECT_EQ(moved.projectId, QStringLiteral("q"));
    EXPECT_EQ(moved.inProject(QStringLiteral("p")), row) << "every other field is kept";
    const auto out = row.inProject(std::nullopt);
    EXPECT_EQ(out.projectId, std::nullopt);
    EXPECT_EQ(out.inProject(QStringLiteral("p")), row);
}

TEST(ConversationPageTest, ItemsAndCursor)
{
    struct Case { const char *why; const char *json; qsizetype items; std::optional<QString> cursor; };
    const Case cases[] = {
        {"a page with a next one", R"({"items": [{"id": 1}, 2], "next_cursor": "abc"})", 2, QStringLiteral("abc")},
        {"wrapped", R"({"data": {"items": [{"id": 1}], "next_cursor": 99}})", 1, QStringLiteral("99")},
        {"an empty cursor is the last page", R"({"items": [], "next_cursor": ""})", 0, std::nullopt},
        {"a null cursor is the last page", R"({"next_cursor": null})", 0, std::nullopt},
        {"items that are not a list", R"({"items": {"id": 1}})", 0, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto page = ConversationPage::fromJson(Json::parse(c.json));
        EXPECT_EQ(page.items.size(), c.items);
        EXPECT_EQ(page.nextCursor, c.cursor);
    }
    const auto page = ConversationPage::fromJson(Json::parse(R"({"items": [{"id": "b"}, {"id": "a"}]})"));
    EXPECT_EQ(page.items[0].id, "b");
    EXPECT_EQ(page.items[1].id, "a");
}
