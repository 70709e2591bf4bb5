#include "vexarin_ai/bridge/mcp/mcp_call_result.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(McpCallResultTest, JoinsPartsAndReadsTheErrorFlag)
{
    struct Case {
        const char *why;
        const char *json;
        const char *text;
        bool isError;
    };
    const Case cases[] = {
        {"a text part and an image part", R"({"content": [{"type": "text", "text": "A render"}, {"type": "image", "data": "x"}]})",
         "A render\n[non-text content omitted]", false},
        {"two text parts", R"({"content": [{"type": "text", "text": "one"}, {"type": "text", "text": "two"}]})", "one\ntwo", false},
        {"a text part whose text is no text", R"({"content": [{"type": "text", "text": 5}, "plain"]})",
         "[non-text content omitted]\n[non-text content omitted]", false},
        {"only the JSON value true marks an error", R"({"content": [], "isError": "true"})", "", false},
        {"an error result", R"({"content": [{"type": "text", "text": "No such object"}], "isError": true})", "No such object", true},
        {"content that is not a list", R"({"content": {"type": "text", "text": "x"}})", "", false},
        {"a result that is not an object", R"(["x"])", "", false},
        {"no result at all", "null", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto result = McpCallResult::fromJson(Json::parse(c.json));
        EXPECT_EQ(result.text, QString::fromUtf8(c.text));
        EXPECT_EQ(result.isError, c.isError);
    }
}
