#include "vexarin_kit/api/vexarin_json.h"

#include <gtest/gtest.h>

TEST(LenientJsonTest, WholeNumberFields)
{
    struct Case { const char *why; const char *json; qint64 expected; };
    const Case cases[] = {
        {"a whole number", "42", 42},
        {"a fraction rounds half away from zero", "2.5", 3},
        {"also below zero", "-2.5", -3},
        {"just below a half rounds down", "2.49", 2},
        {"a text holding a whole number is read", "\"7\"", 7},
        {"with blanks around it", "\" -7 \"", -7},
        {"a text holding a fraction is not", "\"7.5\"", 0},
        {"a text that is no number", "\"seven\"", 0},
        {"a flag is no number", "true", 0},
        {"null", "null", 0},
        {"a 64-bit id stays exact", "9007199254740993", 9007199254740993LL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(json::integer(Json::parse(c.json)), c.expected);
    }
}

TEST(LenientJsonTest, RealTextAndFlagFields)
{
    EXPECT_DOUBLE_EQ(json::real(Json::parse("\"2.75\"")), 2.75);
    EXPECT_DOUBLE_EQ(json::real(Json::parse("3")), 3.0);
    EXPECT_DOUBLE_EQ(json::real(Json::parse("\"x\"")), 0.0);

    struct TextCase { const char *json; std::optional<QString> expected; };
    const TextCase texts[] = {
        {"\"abc\"", QStringLiteral("abc")},
        {"12", QStringLiteral("12")},
        {"1.5", QStringLiteral("1.5")},
        {"true", QStringLiteral("true")},
        {"null", std::nullopt},
        {"{}", QStringLiteral("{}")},
        {"[1,\"a\"]", QStringLiteral("[1,\"a\"]")},
    };
    for (const auto &c : texts) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json::optText(Json::parse(c.json)), c.expected);
        EXPECT_EQ(json::text(Json::parse(c.json)), c.expected.value_or(QString()));
        EXPECT_EQ(json::text(Json::parse(c.json), "fallback"), c.expected.value_or("fallback"));
    }

    struct FlagCase { const char *json; bool expected; };
    const FlagCase flags[] = {
        {"true", true}, {"1", true}, {"\"1\"", true}, {"\"true\"", true}, {"1.0", true},
        {"false", false}, {"0", false}, {"2", false}, {"\"yes\"", false}, {"\"TRUE\"", false}, {"null", false},
    };
    for (const auto &c : flags) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json::flag(Json::parse(c.json)), c.expected);
    }
}

TEST(LenientJsonTest, MembersAndUnwrap)
{
    const Json body = Json::parse(R"({"data": {"id": 5}, "n": null})");
    EXPECT_EQ(json::member(json::unwrap(body), "id"), Json(5));
    EXPECT_TRUE(json::member(body, "missing").is_null());
    EXPECT_TRUE(json::member(Json::parse("[1]"), "id").is_null());
    EXPECT_TRUE(json::unwrap(Json::parse(R"({"data": null})")).is_null());
    EXPECT_EQ(json::unwrap(Json::parse(R"({"other": 1})")), Json::parse(R"({"other": 1})"));
    EXPECT_EQ(json::unwrap(Json::parse("[1, 2]")), Json::parse("[1, 2]"));
}

TEST(LenientJsonTest, DatesComeFromTextsOnly)
{
    EXPECT_TRUE(json::date(Json("2025-03-01T10:00:00Z")).has_value());
    EXPECT_FALSE(json::date(Json(1740823200)).has_value());
    EXPECT_FALSE(json::date(Json("soon")).has_value());
    EXPECT_FALSE(json::date(Json()).has_value());
}

TEST(LenientJsonTest, TextsKeepEveryCharacter)
{
    struct Case { const char *why; const char *utf8; QString expected; };
    const Case cases[] = {
        {"a byte-order mark at the start", "\xEF\xBB\xBFhi", QStringLiteral("\uFEFFhi")},
        {"two of them", "\xEF\xBB\xBF\xEF\xBB\xBFhi", QStringLiteral("\uFEFF\uFEFFhi")},
        {"one in the middle", "h\xEF\xBB\xBFi", QStringLiteral("h\uFEFFi")},
        {"only the mark", "\xEF\xBB\xBF", QStringLiteral("\uFEFF")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Json value = std::string(c.utf8);
        EXPECT_EQ(json::text(value), c.expected);
        EXPECT_EQ(json::optText(value), c.expected);
        EXPECT_EQ(json::textForm(value), c.expected);
        EXPECT_EQ(json::qs(c.utf8), c.expected);
    }
    const Json withNul = std::string("a\0b", 3);
    EXPECT_EQ(json::text(withNul), QStringView(u"a\0b", 3).toString());
    // Read back from a body, as every record is.
    const Json body = Json::parse("{\"content\":\"\xEF\xBB\xBFhi\"}");
    EXPECT_EQ(json::text(json::member(body, "content")).size(), 3);
}
