#include "vexarin_ai/api/records/project.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(ProjectTest, ReadsAProject)
{
    const auto p = Project::fromJson(Json::parse(R"({"data": {"id": 3, "name": "Thesis", "instructions": "",
        "conversation_count": "12", "updated_at": "2025-03-01T08:00:00Z",
        "files": [{"id": 1, "name": "notes.md", "size": 2048.4, "truncated": "1"}, "junk", {"size": "1.5"}]}})"));
    EXPECT_EQ(p.id, "3");
    EXPECT_EQ(p.name, "Thesis");
    EXPECT_EQ(p.instructions, QString()) << "an empty text is not the same as none";
    EXPECT_EQ(p.conversationCount, 12);
    EXPECT_EQ(p.updatedAt, QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
    ASSERT_EQ(p.files.size(), 3);
    EXPECT_EQ(p.files[0], (ProjectFile {QStringLiteral("1"), QStringLiteral("notes.md"), 2048, true}));
    EXPECT_EQ(p.files[1], ProjectFile());
    EXPECT_EQ(p.files[2].size, 0) << "a fraction in a text is no whole number";
}

TEST(ProjectTest, Instructions)
{
    struct Case { const char *json; std::optional<QString> instructions; };
    const Case cases[] = {
        {R"({"instructions": 5})", QStringLiteral("5")},
        {R"({"instructions": null})", std::nullopt},
        {"{}", std::nullopt},
        {R"({"instructions": "  be brief  "})", QStringLiteral("  be brief  ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Project::fromJson(Json::parse(c.json)).instructions, c.instructions);
    }
    EXPECT_TRUE(Project::fromJson(Json::parse(R"({"files": {"id": 1}})")).files.isEmpty());
}

TEST(ProjectTest, CopyWithReplacesTheFilesOnly)
{
    const auto p = Project::fromJson(Json::parse(
        R"({"id": "p", "name": "N", "instructions": "I", "conversation_count": 2, "updated_at": "2025-03-01",
            "files": [{"id": "old"}]})"));
    const QList<ProjectFile> files {{QStringLiteral("a"), QStringLiteral("a.txt"), 1, false},
                                    {QStringLiteral("b"), QStringLiteral("b.txt"), 2, true}};
    const auto copy = p.copyWith(files);
    EXPECT_EQ(copy.files, files);
    EXPECT_EQ(copy.copyWith(p.files), p) << "every other field is kept";
    EXPECT_TRUE(p.copyWith({}).files.isEmpty());
}
