#include "vexarin_ai/api/records/recipe.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(RecipeTest, ReadsARecipe)
{
    const auto r = Recipe::fromJson(Json::parse(R"({"data": {"id": 4, "name": "Summarise", "description": "Shortens",
        "params": {"url": {"type": "string", "required": true}}, "runs": "3", "last_run_at": "2025-03-01"}})"));
    EXPECT_EQ(r.id, "4");
    EXPECT_EQ(r.name, "Summarise");
    EXPECT_EQ(r.description, "Shortens");
    ASSERT_EQ(r.params.size(), 1);
    EXPECT_EQ(r.params[0].name, "url");
    EXPECT_TRUE(r.params[0].required);
    EXPECT_EQ(r.runs, 3);
    EXPECT_EQ(r.lastRunAt, QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime));

    EXPECT_EQ(Recipe::fromJson(Json::parse(R"({"runs": 2.5, "params": [{"name": "x"}]})")).runs, 3);
    EXPECT_TRUE(Recipe::fromJson(Json::parse(R"({"params": [{"name": "x"}]})")).params.isEmpty());
}

TEST(RecipeParamTest, ParametersInTheServiceOrder)
{
    const auto params = RecipeParam::listFrom(Json::parse(R"({
        "zeta": {"type": "number", "description": "Count", "required": "1"},
        "alpha": {"type": "boolean", "required": 1},
        "data": {"type": "integer", "description": 42},
        "mid": "not an object",
        "last": {"type": "NUMBER", "description": null, "required": "yes"}})"));
    const QList<RecipeParam> expected {
        {QStringLiteral("zeta"), RecipeParamType::number, QStringLiteral("Count"), true},
        {QStringLiteral("alpha"), RecipeParamType::boolean, QString(), true},
        {QStringLiteral("data"), RecipeParamType::string, QStringLiteral("42"), false},
        {QStringLiteral("mid"), RecipeParamType::string, QString(), false},
        {QStringLiteral("last"), RecipeParamType::string, QString(), false},
    };
    ASSERT_EQ(params.size(), expected.size());
    for (qsizetype i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(params[i], expected[i]);
    }

    for (const char *notAnObject : {R"([{"name": "x"}])", R"("x")", "null"}) {
        SCOPED_TRACE(notAnObject);
        EXPECT_TRUE(RecipeParam::listFrom(Json::parse(notAnObject)).isEmpty());
    }
}
