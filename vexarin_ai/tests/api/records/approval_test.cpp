#include "vexarin_ai/api/records/approval.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(ApprovalTest, ReadsAnApproval)
{
    const auto a = Approval::fromJson(Json::parse(R"({"data": {"id": 8, "server": "local-files", "tool": "edit_file",
        "risk": "write", "arguments": {"path": "b.txt", "old": "x", "new": "y"}, "expires_at": "2025-03-01T10:05:00Z"}})"));
    EXPECT_EQ(a.id, "8");
    EXPECT_EQ(a.server, "local-files");
    EXPECT_EQ(a.tool, "edit_file");
    EXPECT_EQ(a.risk, ApprovalRisk::write);
    EXPECT_EQ(a.arguments.dump(), R"({"path":"b.txt","old":"x","new":"y"})") << "member order is kept";
    EXPECT_EQ(a.expiresAt, QDateTime(QDate(2025, 3, 1), QTime(10, 5), Qt::UTC));
}

TEST(ApprovalTest, ArgumentsAreKeptAsTheyCame)
{
    for (const char *arguments : {R"("rm -rf build")", "[1, \"two\"]", "12.5", "false", R"({"data": {"x": 1}})"}) {
        SCOPED_TRACE(arguments);
        const Json expected = Json::parse(arguments);
        EXPECT_EQ(Approval::fromJson(Json {{"arguments", expected}}).arguments, expected);
    }
    EXPECT_TRUE(Approval::fromJson(Json::object()).arguments.is_null());
}

TEST(ApprovalTest, RiskWords)
{
    struct Case { const char *json; ApprovalRisk risk; };
    const Case cases[] = {
        {R"({"risk": "write"})", ApprovalRisk::write},
        {R"({"risk": "destructive"})", ApprovalRisk::destructive},
        {R"({"risk": "Write"})", ApprovalRisk::destructive},
        {R"({"risk": "read"})", ApprovalRisk::destructive},
        {"{}", ApprovalRisk::destructive},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Approval::fromJson(Json::parse(c.json)).risk, c.risk);
    }
    EXPECT_EQ(parseApprovalRisk(QStringLiteral("write")), ApprovalRisk::write);
    EXPECT_EQ(parseApprovalRisk(QString()), ApprovalRisk::destructive);
}

TEST(ApprovalTest, ExpiredFromTheInstantOfExpiry)
{
    const QDateTime expiry(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    const Approval approval {.id = QStringLiteral("a"), .expiresAt = expiry};
    EXPECT_FALSE(approval.isExpired(expiry.addMSecs(-1)));
    EXPECT_TRUE(approval.isExpired(expiry));
    EXPECT_TRUE(approval.isExpired(expiry.addSecs(60)));
    EXPECT_FALSE(Approval {}.isExpired(expiry)) << "without an expiry an approval never expires";
    EXPECT_FALSE(Approval::fromJson(Json {{"expires_at", "not a date"}}).isExpired());
}
