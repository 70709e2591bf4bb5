#include "vexarin_ai/api/records/connection.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(ConnectionTest, ReadsAConnection)
{
    struct Case { const char *json; ConnectionStatus status; std::optional<QString> connectUrl; };
    const Case cases[] = {
        {R"({"status": "active", "connect_url": "https://auth.example/start"})", ConnectionStatus::active,
         QStringLiteral("https://auth.example/start")},
        {R"({"status": "needs_reauth"})", ConnectionStatus::needsReauth, std::nullopt},
        {R"({"status": "revoked", "connect_url": ""})", ConnectionStatus::revoked, std::nullopt},
        {R"({"status": "NEEDS_REAUTH"})", ConnectionStatus::notConnected, std::nullopt},
        {R"({"status": "pending", "connect_url": null})", ConnectionStatus::notConnected, std::nullopt},
        {"{}", ConnectionStatus::notConnected, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto connection = Connection::fromJson(Json::parse(c.json));
        EXPECT_EQ(connection.status, c.status);
        EXPECT_EQ(connection.connectUrl, c.connectUrl);
    }
    const auto wrapped = Connection::fromJson(Json::parse(R"({"data": {"server": 12, "name": "Calendar"}})"));
    EXPECT_EQ(wrapped.server, "12");
    EXPECT_EQ(wrapped.name, "Calendar");
}
