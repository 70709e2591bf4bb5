#include "vexarin_ai/bridge/mcp/mcp_tool.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(McpToolTest, ReadsListEntriesLeniently)
{
    const auto full = McpTool::fromJson(Json::parse(
        R"({"name": "get_scene", "description": "Reads the scene", "inputSchema": {"type": "object", "properties": {}}})"));
    EXPECT_EQ(full.name, "get_scene");
    EXPECT_EQ(full.description, "Reads the scene");
    EXPECT_EQ(full.inputSchema, Json::parse(R"({"type": "object", "properties": {}})"));

    const auto sparse = McpTool::fromJson(Json::parse(R"({"name": 7, "description": 3, "inputSchema": []})"));
    EXPECT_EQ(sparse.name, "7");
    EXPECT_EQ(sparse.description, "");
    EXPECT_EQ(sparse.inputSchema, Json::parse(R"({"type": "object"})"));

    EXPECT_EQ(McpTool::fromJson(Json::object()).name, "");
    EXPECT_EQ(toString(ToolRisk::read), "read");
    EXPECT_EQ(toString(ToolRisk::write), "write");
}
