#include "vexarin_ai/api/chat_event.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(ChatEventTest, MakesEveryKindAndSkipsUnknownTypes)
{
    auto of = [](const char *type, const char *data) {
        return chatEventFrom(QString::fromUtf8(type), Json::parse(data, nullptr, false));
    };
    const auto task = of("task", R"({"task_id": 12, "message_id": "m-1"})");
    ASSERT_TRUE(task && std::holds_alternative<ChatTaskEvent>(*task));
    EXPECT_EQ(std::get<ChatTaskEvent>(*task).taskId, "12");
    EXPECT_EQ(std::get<ChatTaskEvent>(*task).messageId, "m-1");

    EXPECT_EQ(std::get<ChatDeltaEvent>(*of("delta", R"({"text": "Hi"})")).text, "Hi");
    EXPECT_EQ(std::get<ChatPendingEvent>(*of("pending", R"({"task_id": "t"})")).taskId, "t");
    EXPECT_EQ(std::get<ChatReceiptEvent>(*of("receipt", R"({"steps": 3, "tier": "pro"})")).receipt.steps, 3);
    EXPECT_EQ(std::get<ChatMessageEvent>(*of("message", R"({"message": {"id": 5, "content": "Done"}})")).message.content,
              "Done");
    EXPECT_TRUE(std::holds_alternative<ChatDoneEvent>(*of("done", "{}")));
    EXPECT_FALSE(of("ping", "{}").has_value());
    EXPECT_FALSE(of("Delta", R"({"text": "x"})").has_value()) << "types compare exactly";

    const auto error = std::get<ChatErrorEvent>(*of("error", R"({"code": "free_limit_reached", "message": "m", "scope": "daily"})"));
    EXPECT_EQ(error.code, "free_limit_reached");
    EXPECT_EQ(error.scope, "daily");
    EXPECT_FALSE(std::get<ChatErrorEvent>(*of("error", R"({"scope": ""})")).scope.has_value());
    EXPECT_FALSE(std::get<ChatErrorEvent>(*of("error", R"({"scope": 3})")).scope.has_value());

    // Data that is not an object gives the kind's defaults.
    const auto plain = of("task", "word");
    EXPECT_EQ(std::get<ChatTaskEvent>(*plain).taskId, "");
    EXPECT_EQ(std::get<ChatDeltaEvent>(*of("delta", "[1]")).text, "");
    EXPECT_EQ(std::get<ChatMessageEvent>(*of("message", R"({"message": "text"})")).message.id, "");
}
