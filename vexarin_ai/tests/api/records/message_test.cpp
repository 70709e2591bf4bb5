#include "vexarin_ai/api/records/message.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

Message read(const char *json)
{
    return Message::fromJson(Json::parse(json));
}

} // namespace

TEST(MessageTest, ReadsAFullMessage)
{
    const auto m = read(R"({"data": {
        "id": 42, "role": "user", "content": "Hi **there**", "status": "pending", "task_id": 7,
        "receipt": {"steps": 2, "tier": "standard"}, "can_retry_stronger": "1",
        "created_at": "2025-03-01T10:00:00Z",
        "files": [{"id": "f1", "name": "a.png"}, "stray", {"id": "f2"}],
        "sources": [{"n": 0, "url": "https://zero.example"}, {"n": 2, "url": "https://two.example"},
                    "bare text", {"n": "3", "url": "https://three.example"}]
    }})");
    EXPECT_EQ(m.id, "42");
    EXPECT_EQ(m.role, MessageRole::user);
    EXPECT_EQ(m.content, "Hi **there**");
    EXPECT_EQ(m.status, MessageStatus::pending);
    EXPECT_EQ(m.taskId, QStringLiteral("7"));
    ASSERT_TRUE(m.receipt);
    EXPECT_EQ(m.receipt->steps, 2);
    EXPECT_EQ(m.receipt->tier, "standard");
    EXPECT_TRUE(m.canRetryStronger);
    EXPECT_EQ(m.createdAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    ASSERT_EQ(m.files.size(), 2);
    EXPECT_EQ(m.files[0].id, "f1");
    EXPECT_EQ(m.files[1].id, "f2");
    ASSERT_EQ(m.sources.size(), 2);
    EXPECT_EQ(m.sources[0].n, 2);
    EXPECT_EQ(m.sources[1].n, 3);
}

TEST(MessageTest, MissingAndOddMembersTakeDefaults)
{
    for (const char *json : {"{}", "null", "[1, 2]", R"("text")", R"({"data": null})"}) {
        SCOPED_TRACE(json);
        const auto m = read(json);
        EXPECT_EQ(m, Message());
        EXPECT_EQ(m.role, MessageRole::assistant);
        EXPECT_EQ(m.status, MessageStatus::complete);
    }

    const auto odd = read(R"({"role": "system", "status": "PENDING", "receipt": "paid", "files": {"id": "f"},
                              "sources": {"n": 1}, "created_at": 1740823200, "task_id": null})");
    EXPECT_EQ(odd.role, MessageRole::assistant);
    EXPECT_EQ(odd.status, MessageStatus::complete);
    EXPECT_FALSE(odd.receipt);
    EXPECT_TRUE(odd.files.isEmpty());
    EXPECT_TRUE(odd.sources.isEmpty());
    EXPECT_FALSE(odd.createdAt) << "dates come from texts only";
    EXPECT_FALSE(odd.taskId);
}

TEST(MessageTest, WireWords)
{
    struct Case { const char *word; MessageRole role; MessageStatus status; };
    const Case cases[] = {
        {"user", MessageRole::user, MessageStatus::complete},
        {"assistant", MessageRole::assistant, MessageStatus::complete},
        {"pending", MessageRole::assistant, MessageStatus::pending},
        {"error", MessageRole::assistant, MessageStatus::error},
        {"User", MessageRole::assistant, MessageStatus::complete},
        {" error", MessageRole::assistant, MessageStatus::complete},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(parseMessageRole(QString::fromUtf8(c.word)), c.role);
        EXPECT_EQ(parseMessageStatus(QString::fromUtf8(c.word)), c.status);
    }
}

TEST(MessageTest, RetryStrongerFlag)
{
    struct Case { const char *value; bool expected; };
    const Case cases[] = {
        {"true", true}, {"1", true}, {R"("1")", true}, {R"("true")", true}, {"1.0", true},
        {"false", false}, {"0", false}, {"2", false}, {R"("yes")", false}, {R"("TRUE")", false},
        {R"(" 1")", false}, {"null", false}, {"[true]", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const auto m = Message::fromJson(Json::parse(std::string(R"({"can_retry_stronger": )") + c.value + "}"));
        EXPECT_EQ(m.canRetryStronger, c.expected);
    }
}

TEST(MessageTest, CopyWithReplacesOnlyWhatIsGiven)
{
    const auto original = read(R"({"id": "local-1", "role": "user", "content": "old", "status": "pending",
                                   "task_id": "t1", "receipt": {"steps": 1}, "can_retry_stronger": true,
                                   "created_at": "2025-03-01", "files": [{"id": "f"}], "sources": [{"n": 1}]})");

    EXPECT_EQ(original.copyWith({}), original);

    const auto replaced = original.copyWith({.id = QStringLiteral("m9"),
                                             .content = QStringLiteral("new"),
                                             .status = MessageStatus::error,
                                             .taskId = QStringLiteral("t2"),
                                             .receipt = Receipt {.steps = 4},
                                             .files = QList<GeneratedFile>(),
                                             .sources = QList<Source>()});
    EXPECT_EQ(replaced.id, "m9");
    EXPECT_EQ(replaced.content, "new");
    EXPECT_EQ(replaced.status, MessageStatus::error);
    EXPECT_EQ(replaced.taskId, QStringLiteral("t2"));
    ASSERT_TRUE(replaced.receipt);
    EXPECT_EQ(replaced.receipt->steps, 4);
    EXPECT_TRUE(replaced.files.isEmpty());
    EXPECT_TRUE(replaced.sources.isEmpty());
    // Never replaced.
    EXPECT_EQ(replaced.role, MessageRole::user);
    EXPECT_TRUE(replaced.canRetryStronger);
    EXPECT_EQ(replaced.createdAt, original.createdAt);

    const auto onlyContent = original.copyWith({.content = QStringLiteral("grown")});
    EXPECT_EQ(onlyContent.taskId, QStringLiteral("t1")) << "a copy cannot clear the task id";
    EXPECT_EQ(onlyContent.receipt, original.receipt);
    EXPECT_EQ(onlyContent.files, original.files);
}
