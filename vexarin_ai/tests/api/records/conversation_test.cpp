#include "vexarin_ai/api/records/conversation.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(ConversationTest, ReadsConversationWithMessages)
{
    const auto c = Conversation::fromJson(Json::parse(R"({"data": {
        "title": "Trip", "project_id": 42, "model": " gpt-x ",
        "messages": [{"id": 1, "role": "user", "content": "Hi"}, "junk", {"id": 2, "content": "Hello"}]}})"));
    EXPECT_EQ(c.title, "Trip");
    EXPECT_EQ(c.projectId, QStringLiteral("42"));
    EXPECT_EQ(c.model, "gpt-x");
    ASSERT_EQ(c.messages.size(), 3) << "an element that is not an object is a message with defaults";
    EXPECT_EQ(c.messages[0].id, "1");
    EXPECT_EQ(c.messages[0].role, MessageRole::user);
    EXPECT_EQ(c.messages[1], Message());
    EXPECT_EQ(c.messages[2].content, "Hello");
}

TEST(ConversationTest, ModelAndProject)
{
    struct Case { const char *why; const char *json; const char *model; std::optional<QString> projectId; };
    const Case cases[] = {
        {"nothing given", "{}", "auto", std::nullopt},
        {"only spaces", R"({"model": "   ", "project_id": "  "})", "auto", std::nullopt},
        {"a number", R"({"model": 4, "project_id": " p1 "})", "4", QStringLiteral("p1")},
        {"null", R"({"model": null, "project_id": null})", "auto", std::nullopt},
        {"not a list of messages", R"({"messages": {"id": 1}})", "auto", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto conversation = Conversation::fromJson(Json::parse(c.json));
        EXPECT_EQ(conversation.model, QString::fromUtf8(c.model));
        EXPECT_EQ(conversation.projectId, c.projectId);
        EXPECT_TRUE(conversation.messages.isEmpty());
    }
}
