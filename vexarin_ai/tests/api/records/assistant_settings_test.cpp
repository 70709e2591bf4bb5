#include "vexarin_ai/api/records/assistant_settings.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(AssistantSettingsTest, ReadsTheSwitches)
{
    struct Case { const char *json; AssistantSettings expected; };
    const Case cases[] = {
        {R"({"memory": true, "eu_only": "1", "content_learning": 1})", {true, true, true}},
        {R"({"data": {"memory": "true", "eu_only": "TRUE", "content_learning": 0}})", {true, false, false}},
        {R"({"memory": "yes", "eu_only": 2})", {false, false, false}},
        {"{}", {false, false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(AssistantSettings::fromJson(Json::parse(c.json)), c.expected);
    }
}
