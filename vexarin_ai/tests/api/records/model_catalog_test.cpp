#include "vexarin_ai/api/records/model_catalog.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

const char *const catalogue = R"({"data": {"picker_enabled": "1", "items": [
    {"key": "a-fast", "maker": "A", "model": "Fast", "vision": 1, "tools": "true",
     "input_eur_per_1m": "0.25", "output_eur_per_1m": 2},
    {"key": "", "maker": "C", "model": "No key"},
    {"maker": "C", "model": "Missing key"},
    "junk",
    {"key": "b-big", "maker": "B", "model": "Big"},
    {"key": "a-deep", "maker": "A", "model": "Deep"},
    {"key": 7, "maker": "a", "model": "Lower-case maker"}]}})";

QStringList keysOf(const QList<AiModel> &models)
{
    QStringList out;
    for (const auto &m : models)
        out << m.key;
    return out;
}

} // namespace

TEST(ModelCatalogTest, ReadsItemsWithKeysOnly)
{
    const auto c = ModelCatalog::fromJson(Json::parse(catalogue));
    EXPECT_TRUE(c.pickerEnabled);
    EXPECT_EQ(keysOf(c.items), (QStringList {"a-fast", "b-big", "a-deep", "7"}));
    const AiModel fast {QStringLiteral("a-fast"), QStringLiteral("A"), QStringLiteral("Fast"), true, true, 0.25, 2};
    EXPECT_EQ(c.items[0], fast);
    EXPECT_FALSE(c.items[1].vision);
    EXPECT_EQ(c.items[1].inputEurPer1M, 0);

    EXPECT_TRUE(ModelCatalog::fromJson(Json::parse(R"({"items": {"key": "x"}})")).items.isEmpty());
}

TEST(ModelCatalogTest, GroupsByMakerInOrderOfFirstAppearance)
{
    const auto c = ModelCatalog::fromJson(Json::parse(catalogue));
    const auto groups = c.groups();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].maker, "A");
    EXPECT_EQ(keysOf(groups[0].models), (QStringList {"a-fast", "a-deep"}));
    EXPECT_EQ(groups[1].maker, "B");
    EXPECT_EQ(keysOf(groups[1].models), QStringList {"b-big"});
    EXPECT_EQ(groups[2].maker, "a") << "makers are compared exactly";
}

TEST(ModelCatalogTest, FindsOnlyWhileThePickerIsOn)
{
    auto c = ModelCatalog::fromJson(Json::parse(catalogue));
    EXPECT_EQ(c.find(QStringLiteral("a-deep"))->model, "Deep");
    EXPECT_EQ(c.find(QStringLiteral("7"))->model, "Lower-case maker");
    EXPECT_EQ(c.find(QStringLiteral("A-DEEP")), std::nullopt);
    EXPECT_EQ(c.find(QString()), std::nullopt) << "a model without key never made it into the catalogue";

    c.pickerEnabled = false;
    EXPECT_EQ(c.find(QStringLiteral("a-deep")), std::nullopt);
    EXPECT_TRUE(c.groups().isEmpty());
    EXPECT_FALSE(ModelCatalog::fromJson(Json::parse(R"({"picker_enabled": "yes", "items": [{"key": "k"}]})")).pickerEnabled);
}
