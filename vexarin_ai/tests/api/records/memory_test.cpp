#include "vexarin_ai/api/records/memory.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(MemoryTest, ReadsAMemory)
{
    EXPECT_EQ(Memory::fromJson(Json::parse(R"({"id": 5, "text": "Prefers metric units"})")),
              (Memory {QStringLiteral("5"), QStringLiteral("Prefers metric units")}));
    EXPECT_EQ(Memory::fromJson(Json::parse(R"({"data": {"id": "m", "text": null}})")),
              (Memory {QStringLiteral("m"), QString()}));
    EXPECT_EQ(Memory::fromJson(Json::parse("[]")), Memory());
}
