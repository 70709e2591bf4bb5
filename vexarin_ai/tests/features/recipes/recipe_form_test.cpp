#include "vexarin_ai/features/recipes/recipe_form.h"

#include "vexarin_ai/l10n/app_strings.h"

#include <gtest/gtest.h>

namespace lumaroq {

namespace {

RecipeParam param(const char *name, RecipeParamType type, bool required)
{
    RecipeParam p;
    p.name = QString::fromLatin1(name);
    p.type = type;
    p.required = required;
    return p;
}

} // namespace

TEST(RecipeFieldErrorTest, RefusesBlankRequiredFieldsAndUnreadableNumbersOnly)
{
    const AppStrings en = AppStrings::forLocale(QLocale(QStringLiteral("en")));
    using T = RecipeParamType;
    struct Case { const char *why; RecipeParamType type; bool required; const char *text; const char *error; };
    const Case cases[] = {
        {"a blank required string", T::string, true, "", "Required"},
        {"spaces only count as blank", T::string, true, "   ", "Required"},
        {"a blank optional string passes", T::string, false, " ", nullptr},
        {"a filled required string passes", T::string, true, " x ", nullptr},
        {"a number with letters", T::number, false, "12a", "Enter a number."},
        {"a required number with letters is no number before it is missing", T::number, true, "12a", "Enter a number."},
        {"a blank required number", T::number, true, " ", "Required"},
        {"a blank optional number passes", T::number, false, "", nullptr},
        {"spaces between groups and a decimal comma", T::number, true, "1 234,5", nullptr},
        {"commas between groups and a decimal point", T::number, true, "1,234.5", nullptr},
        {"a sign", T::number, false, "-3", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto error = recipeFieldError(param("p", c.type, c.required), QString::fromUtf8(c.text), en);
        EXPECT_EQ(error.value_or(QStringLiteral("<none>")), c.error ? QString::fromLatin1(c.error) : QStringLiteral("<none>"));
    }
}

TEST(RecipeValuesTest, SendsEveryBooleanAndOnlyFilledFieldsInTheRecipesOrder)
{
    using T = RecipeParamType;
    const QList<RecipeParam> params = {param("url", T::string, true), param("notify", T::boolean, false),
                                       param("words", T::number, false), param("loud", T::boolean, false),
                                       param("note", T::string, false)};
    struct Case { const char *why; QHash<QString, QString> texts; QHash<QString, bool> flags; const char *json; };
    const Case cases[] = {
        {"untouched switches are false, blank fields are left out", {{"url", " https://example.org "}}, {},
         R"({"url":"https://example.org","notify":false,"loud":false})"},
        {"a number typed 3 is sent as a floating-point number", {{"url", "u"}, {"words", "3"}}, {{"loud", true}},
         R"({"url":"u","notify":false,"words":3.0,"loud":true})"},
        {"spaces between groups and a decimal comma", {{"url", "u"}, {"words", "1 234,5"}, {"note", "  "}}, {},
         R"({"url":"u","notify":false,"words":1234.5,"loud":false})"},
        {"commas between groups and a decimal point", {{"url", "u"}, {"words", "1,234.5"}}, {{"notify", true}},
         R"({"url":"u","notify":true,"words":1234.5,"loud":false})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Json values = recipeValues(params, c.texts, c.flags);
        EXPECT_EQ(values.dump(), Json::parse(c.json).dump());
        EXPECT_EQ(values.begin().key(), "url") << "the recipe's order, not the name's";
    }
    EXPECT_TRUE(recipeValues({}, {}, {}).empty());
}

} // namespace lumaroq
