#include "vexarin_kit/fold/vexarin_hinge_safe_area.h"

#include "testing/async_test.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(VexarinHingeSafeAreaTest, TheContentGoesToTheLargerSide)
{
    const QSizeF box(1000, 1000);
    struct Case {
        const char *why;
        std::optional<QRectF> hinge;
        Qt::LayoutDirection direction;
        QMarginsF expected;
    };
    const Case cases[] = {
        {"no hinge: unchanged", std::nullopt, Qt::LeftToRight, {}},
        {"a horizontal hinge in the middle: above", QRectF(0, 490, 1000, 20), Qt::LeftToRight, {0, 0, 0, 510}},
        {"more room below: below", QRectF(0, 300, 1000, 20), Qt::LeftToRight, {0, 320, 0, 0}},
        {"a vertical hinge in the middle, left to right: left", QRectF(490, 0, 20, 1000), Qt::LeftToRight,
         {0, 0, 510, 0}},
        {"a vertical hinge in the middle, right to left: right", QRectF(490, 0, 20, 1000), Qt::RightToLeft,
         {510, 0, 0, 0}},
        {"more room on the left", QRectF(600, 0, 20, 1000), Qt::RightToLeft, {0, 0, 400, 0}},
        {"more room on the right", QRectF(200, 0, 20, 1000), Qt::LeftToRight, {220, 0, 0, 0}},
        {"a square hinge splits left and right", QRectF(200, 200, 20, 20), Qt::LeftToRight, {220, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(VexarinHingeSafeArea::insetsFor(box, c.hinge, c.direction), c.expected);
    }
}

TEST(VexarinHingeSafeAreaTest, KeepsTheChildOffTheHinge)
{
    DuoMediaQuery query;
    PlicoraData data;
    data.capabilities.isPlicora = true;
    data.status = HingeStatus::partiallyOpen;
    data.regions = {{ReservedRegionKind::division, QRectF(600, 0, 20, 800), true}};
    query.setData(data);

    auto *child = new QLabel(QStringLiteral("content"));
    VexarinHingeSafeArea area(child, &query);
    area.resize(1000, 800);
    area.show();
    ASSERT_TRUE(lumaroq::test::spinUntil([&] { return child->geometry() == QRect(0, 0, 600, 800); }))
        << child->geometry().x() << "," << child->geometry().width();
    EXPECT_EQ(area.insets(), QMargins(0, 0, 400, 0));

    data.status = HingeStatus::fullyOpen;
    query.setData(data);
    ASSERT_TRUE(lumaroq::test::spinUntil([&] { return child->geometry() == QRect(0, 0, 1000, 800); }));

    // No provider above: the child simply fills the area.
    auto *plain = new QLabel(QStringLiteral("plain"));
    VexarinHingeSafeArea without(plain, nullptr);
    without.resize(300, 200);
    without.show();
    ASSERT_TRUE(lumaroq::test::spinUntil([&] { return plain->geometry() == QRect(0, 0, 300, 200); }));
}

} // namespace
