#include "vexarin_ai/features/chat/page/chat_column_insets.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

TEST(ChatColumnInsetsTest, NarrowAndWideWidths)
{
    struct Case { const char *why; int width; int inset; };
    const Case cases[] = {
        {"narrow", 400, 16},
        {"just below 600", 599, 16},
        {"from 600", 600, 24},
        {"the column is still below 760", 800, 24},
        {"exactly twice the inset left over", 808, 24},
        {"more than that: the column is 760 and centred", 1000, 120},
        {"odd widths round down", 1001, 120},
        {"nothing", 0, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QMargins insets = chatColumnInsets(c.width);
        EXPECT_EQ(insets.left(), c.inset);
        EXPECT_EQ(insets.right(), c.inset);
        EXPECT_EQ(insets.top(), 0);
        EXPECT_EQ(insets.bottom(), 0);
    }
}

} // namespace
} // namespace lumaroq
