#include "vexarin_ai/api/records/record_json.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

struct TextCase {
    const char *why;
    const char *json;
    std::optional<QString> strOrNull;
    std::optional<QString> idOrNull;
};

} // namespace

// The text rules every record reads its text fields with.
TEST(RecordJsonTest, TextFields)
{
    const TextCase cases[] = {
        {"a text is taken untrimmed", R"(" a b ")", QStringLiteral(" a b "), QStringLiteral("a b")},
        {"an integer gives its decimal form", "42", QStringLiteral("42"), QStringLiteral("42")},
        {"a big integer stays exact", "9007199254740993", QStringLiteral("9007199254740993"),
         QStringLiteral("9007199254740993")},
        {"a fraction gives its shortest form", "2.5", QStringLiteral("2.5"), QStringLiteral("2.5")},
        {"flags are written out", "true", QStringLiteral("true"), QStringLiteral("true")},
        {"a list keeps a text form", "[1,2]", QStringLiteral("[1,2]"), QStringLiteral("[1,2]")},
        {"an object keeps a text form", R"({"a":1})", QStringLiteral(R"({"a":1})"), QStringLiteral(R"({"a":1})")},
        {"null is missing", "null", std::nullopt, std::nullopt},
        {"a blank id is none", R"("   ")", QStringLiteral("   "), std::nullopt},
        {"an empty text is a text, not an id", R"("")", QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Json j = Json::parse(c.json);
        EXPECT_EQ(json::optText(j), c.strOrNull);
        EXPECT_EQ(recordjson::idOrNull(j), c.idOrNull);
        EXPECT_EQ(json::text(j, QStringLiteral("fallback")),
                  c.strOrNull.value_or(QStringLiteral("fallback")));
    }
    EXPECT_EQ(recordjson::nonEmptyOrNull(Json("")), std::nullopt);
    EXPECT_EQ(recordjson::nonEmptyOrNull(Json(" ")), QStringLiteral(" "));
}
