#include "vexarin_ai/api/records/attachment.h"
#include "vexarin_ai/api/records/transcription.h"
#include "vexarin_ai/api/records/undone_turn.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(UndoneTurnTest, AttachmentIdsAsTexts)
{
    struct Case { const char *why; const char *json; QStringList ids; };
    const Case cases[] = {
        {"texts and numbers", R"({"attachment_ids": ["a1", 42, 2.5]})", {"a1", "42", "2.5"}},
        {"null and empty entries dropped", R"({"attachment_ids": [null, "", "b", " "]})", {"b", " "}},
        {"not a list", R"({"attachment_ids": "a1"})", {}},
        {"missing", "{}", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(UndoneTurn::fromJson(Json::parse(c.json)).attachmentIds, c.ids);
    }
    const auto turn = UndoneTurn::fromJson(Json::parse(R"({"data": {"content": " again ", "attachment_ids": [7]}})"));
    EXPECT_EQ(turn.content, " again ") << "the text comes back exactly as it was sent";
    EXPECT_EQ(turn.attachmentIds, QStringList {"7"});
}

TEST(AttachmentTest, ReadsTheId)
{
    EXPECT_EQ(Attachment::fromJson(Json::parse(R"({"id": 77})")).id, "77");
    EXPECT_EQ(Attachment::fromJson(Json::parse(R"({"data": {"id": "att-1"}})")).id, "att-1");
    EXPECT_EQ(Attachment::fromJson(Json::parse(R"(["att-1"])")).id, "");
    EXPECT_EQ((Attachment {QStringLiteral("att-2")}).id, "att-2");
}

TEST(TranscriptionTest, TextIsTrimmed)
{
    EXPECT_EQ(Transcription::fromJson(Json::parse(R"({"data": {"text": "  hello world \n"}})")).text, "hello world");
    EXPECT_EQ(Transcription::fromJson(Json::parse(R"({"text": null})")).text, "");
    EXPECT_EQ(Transcription::fromJson(Json::parse(R"({"text": 12})")).text, "12");
}
