#include "vexarin_ai/api/records/generated_file.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(GeneratedFileTest, ReadsLeniently)
{
    const auto f = GeneratedFile::fromJson(Json::parse(
        R"({"data": {"id": 12, "name": "chart.png", "mime": "image/png", "kind": "image", "expires_at": "2025-03-01T12:00:00+02:00"}})"));
    EXPECT_EQ(f.id, "12");
    EXPECT_EQ(f.name, "chart.png");
    EXPECT_EQ(f.mime, "image/png");
    EXPECT_EQ(f.kind, "image");
    EXPECT_EQ(f.expiresAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));

    EXPECT_EQ(GeneratedFile::fromJson(Json::parse(R"({"expires_at": 1740823200})")).expiresAt, std::nullopt);
    EXPECT_EQ(GeneratedFile::fromJson(Json::parse(R"({"expires_at": "soon"})")).expiresAt, std::nullopt);
    EXPECT_EQ(GeneratedFile::fromJson(Json::array()), GeneratedFile());
}

TEST(GeneratedFileTest, ExpiredOnlyAfterItsExpiry)
{
    const QDateTime expiry(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    const GeneratedFile file {.id = QStringLiteral("f"), .expiresAt = expiry};
    EXPECT_FALSE(file.expired(expiry.addMSecs(-1)));
    EXPECT_FALSE(file.expired(expiry)) << "at the very instant it can still be fetched";
    EXPECT_TRUE(file.expired(expiry.addMSecs(1)));
    EXPECT_FALSE(GeneratedFile {}.expired(expiry)) << "no expiry never expires";
}

namespace {

QList<GeneratedFile> withIds(std::initializer_list<std::pair<const char *, const char *>> items)
{
    QList<GeneratedFile> out;
    for (const auto &[id, name] : items)
        out.append(GeneratedFile {.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)});
    return out;
}

} // namespace

TEST(GeneratedFileTest, MergeFiles)
{
    const auto old = withIds({{"b", "old b"}, {"a", "old a"}});

    const auto merged = mergeFiles(old, withIds({{"a", "new a"}, {"d", "first d"}, {"c", "c"}, {"d", "second d"}}));
    EXPECT_EQ(merged, withIds({{"b", "old b"}, {"a", "old a"}, {"d", "first d"}, {"c", "c"}}))
        << "old files first, then the new ones in their order, unsorted";

    const auto nothingNew = mergeFiles(old, withIds({{"a", "again"}}));
    EXPECT_TRUE(nothingNew.isSharedWith(old)) << "nothing new gives the old list itself";
    EXPECT_TRUE(mergeFiles(old, {}).isSharedWith(old));
}
