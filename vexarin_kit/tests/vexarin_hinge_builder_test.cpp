#include "vexarin_kit/fold/vexarin_hinge_builder.h"

#include "testing/async_test.h"

#include <QScrollArea>

#include <gtest/gtest.h>

#include <limits>

namespace {

using lumaroq::test::spin;
using lumaroq::test::spinUntil;

const QRectF hingeRect(490, 0, 20, 1000);

PlicoraData book()
{
    PlicoraData data;
    data.capabilities.supportLevel = PlicoraSupportLevel::available;
    data.capabilities.isPlicora = true;
    data.status = HingeStatus::partiallyOpen;
    data.regions = {{ReservedRegionKind::division, hingeRect, true}};
    return data;
}

TEST(VexarinHingeBuilderTest, LocalHinge)
{
    constexpr qreal inf = std::numeric_limits<qreal>::infinity();
    struct Case {
        const char *why;
        std::optional<QRectF> hinge;
        QPointF origin;
        QSizeF constraints;
        std::optional<QRectF> expected;
    };
    const Case cases[] = {
        {"inside the box", hingeRect, {0, 0}, {1000, 1000}, hingeRect},
        {"moved into the box's coordinates", hingeRect, {400, 100}, {400, 500}, QRectF(90, 0, 20, 500)},
        {"cut to the box", hingeRect, {500, 0}, {500, 1000}, QRectF(0, 0, 10, 1000)},
        {"wholly outside", hingeRect, {600, 0}, {400, 1000}, std::nullopt},
        {"only touching the edge", hingeRect, {510, 0}, {400, 1000}, std::nullopt},
        {"an unbounded width", hingeRect, {0, 0}, {inf, 1000}, std::nullopt},
        {"an unbounded height", hingeRect, {0, 0}, {1000, inf}, std::nullopt},
        {"no hinge", std::nullopt, {0, 0}, {1000, 1000}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(VexarinHingeBuilder::localHingeFor(c.hinge, c.origin, c.constraints), c.expected);
    }
}

// A window with one builder placed by hand, counting what its builder function receives.
struct Window {
    DuoMediaQuery query;
    QWidget window;
    VexarinHingeBuilder *box = nullptr;
    int builds = 0;
    std::optional<QRectF> received;

    explicit Window(QRect geometry)
    {
        query.setData(book());
        window.resize(1000, 1000);
        box = new VexarinHingeBuilder(
            &query,
            [this](VexarinHingeBuilder &, QSizeF, std::optional<QRectF> hinge) {
                ++builds;
                received = hinge;
            },
            &window);
        box->setGeometry(geometry);
        window.show();
    }
};

TEST(VexarinHingeBuilderTest, FollowsTheBoxAroundTheWindow)
{
    Window w(QRect(0, 0, 1000, 1000));
    ASSERT_TRUE(spinUntil([&] { return w.received == hingeRect; }));

    w.box->setGeometry(600, 0, 400, 1000);
    ASSERT_TRUE(spinUntil([&] { return w.box->origin() == QPoint(600, 0); }));
    EXPECT_EQ(w.received, std::nullopt) << "a hinge wholly outside the box is no hinge";

    w.box->move(400, 0);
    ASSERT_TRUE(spinUntil([&] { return w.received == QRectF(90, 0, 20, 1000); }));

    // The device is laid flat: the hinge goes away.
    PlicoraData flat = book();
    flat.status = HingeStatus::fullyOpen;
    w.query.setData(flat);
    EXPECT_EQ(w.received, std::nullopt);
}

TEST(VexarinHingeBuilderTest, NoHingeInAScrollingArea)
{
    DuoMediaQuery query;
    query.setData(book());
    QScrollArea area;
    area.setWidgetResizable(true);
    std::optional<QRectF> received = QRectF();
    QSizeF constraints;
    area.setWidget(new VexarinHingeBuilder(&query, [&](VexarinHingeBuilder &, QSizeF c, std::optional<QRectF> hinge) {
        received = hinge;
        constraints = c;
    }));
    area.resize(1000, 1000);
    area.show();
    spin(std::chrono::milliseconds(30));
    EXPECT_FALSE(std::isfinite(constraints.width()));
    EXPECT_EQ(received, std::nullopt);
}

TEST(VexarinHingeBuilderTest, WithoutAQueryThereIsNeverAHinge)
{
    QWidget window;
    std::optional<QRectF> received = QRectF();
    auto *box = new VexarinHingeBuilder(nullptr, [&](VexarinHingeBuilder &, QSizeF, std::optional<QRectF> hinge) {
        received = hinge;
    }, &window);
    box->setGeometry(0, 0, 1000, 1000);
    window.show();
    spin(std::chrono::milliseconds(20));
    EXPECT_EQ(received, std::nullopt);
}

} // namespace
