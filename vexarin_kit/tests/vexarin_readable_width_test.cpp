#include "vexarin_kit/fold/vexarin_readable_width.h"

#include "testing/async_test.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(VexarinReadableWidthTest, InsetsForAWidth)
{
    struct Case {
        qreal width;
        qreal side;
    };
    const Case cases[] = {
        {1000, 140}, {720, 0}, {500, 0}, {721, 0.5},
        {std::numeric_limits<qreal>::infinity(), 0}, {std::nan(""), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const QMarginsF insets = VexarinReadableWidth::insetsFor(c.width);
        EXPECT_EQ(insets.left(), c.side);
        EXPECT_EQ(insets.right(), c.side);
        EXPECT_EQ(insets.top(), 0);
        EXPECT_EQ(insets.bottom(), 0);
    }
}

TEST(VexarinReadableWidthTest, CentresItsContentWithinTheReadableWidth)
{
    auto *content = new QLabel(QStringLiteral("text"));
    VexarinReadableWidth box(content, QMargins(24, 24, 24, 24));
    box.resize(1001, 400);
    box.show();
    lumaroq::test::spin(std::chrono::milliseconds(20));
    // 1001 less 720 leaves 140.5 a side; the padding comes on top.
    EXPECT_EQ(content->geometry(), QRect(24 + 140, 24, 1001 - 48 - 281, 400 - 48));

    box.resize(600, 400);
    lumaroq::test::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(content->geometry(), QRect(24, 24, 600 - 48, 400 - 48));

    // The reduction is the part of the width the caller keeps for itself.
    auto *column = new QLabel(QStringLiteral("column"));
    VexarinReadableWidth reduced(column, {}, 48);
    reduced.resize(1048, 300);
    reduced.show();
    lumaroq::test::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(column->geometry().width(), 1048 - 280);
}

} // namespace
