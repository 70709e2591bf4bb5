#include "vexarin_kit/visuals/vexarin_glow.h"

#include "testing/async_test.h"

#include <QLabel>
#include <QPaintEvent>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct TestClock {
    std::chrono::milliseconds now {1000};

    VexarinGlow::Options options(bool *disabled = nullptr, int frameMs = 100)
    {
        return {.animationsDisabled = [disabled] { return disabled && *disabled; },
                .clock = [this] { return now; },
                .frameMs = frameMs};
    }
};

// Counts a widget's paint events and where they painted.
struct PaintWatch : QObject {
    int paints = 0;
    QRect painted;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted |= static_cast<QPaintEvent *>(event)->rect();
        }
        return false;
    }
};

struct Numbers {
    qreal x, y, blur, opacity;
};

void expectShadow(const VexarinShadow &s, const Numbers &n)
{
    EXPECT_NEAR(s.offset.x(), n.x, 1e-9);
    EXPECT_NEAR(s.offset.y(), n.y, 1e-9);
    EXPECT_NEAR(s.blur, n.blur, 1e-9);
    EXPECT_NEAR(s.color.alphaF(), n.opacity, 0.002);
    EXPECT_EQ(s.color.rgb(), QColor(0xFF30B5F8).rgb());
    EXPECT_EQ(s.spread, 0);
}

} // namespace

TEST(VexarinGlowTest, ShadowsFollowTheKeyframes)
{
    struct Case {
        const char *why;
        qreal v;
        bool dark;
        Numbers a, b;
    };
    const Case cases[] = {
        {"v = 0 is keyframe 0", 0.0, false, {0, 6, 18, 0.14}, {0, 18, 38, 0.10}},
        {"v = 1/3 is keyframe 1 exactly", 1.0 / 3.0, false, {-8, 10, 24, 0.20}, {12, 24, 46, 0.11}},
        {"v = 2/3 is keyframe 2", 2.0 / 3.0, false, {9, 7, 20, 0.15}, {-10, 22, 42, 0.15}},
        {"v = 1 is keyframe 0 again", 1.0, false, {0, 6, 18, 0.14}, {0, 18, 38, 0.10}},
        {"halfway between 0 and 1", 1.0 / 6.0, false, {-4, 8, 21, 0.17}, {6, 21, 42, 0.105}},
        {"halfway from 2 back to 0", 5.0 / 6.0, false, {4.5, 6.5, 19, 0.145}, {-5, 20, 40, 0.125}},
        {"dark multiplies opacity by 1.3: B of keyframe 2 is 0.195", 2.0 / 3.0, true, {9, 7, 20, 0.195}, {-10, 22, 42, 0.195}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QList<VexarinShadow> shadows = VexarinGlow::shadowsAt(c.v, c.dark);
        ASSERT_EQ(shadows.size(), 3);
        expectShadow(shadows[1], c.a);
        expectShadow(shadows[2], c.b);
    }
}

TEST(VexarinGlowTest, BaseShadowAndOpacityBounds)
{
    const auto light = VexarinGlow::shadowsAt(0.4, false).first();
    EXPECT_EQ(light.color.rgb(), QColor(0xFF0F172A).rgb());
    EXPECT_NEAR(light.color.alphaF(), 0.05, 0.002);
    EXPECT_EQ(light.offset, QPointF(0, 1));
    EXPECT_EQ(light.blur, 1);
    const auto dark = VexarinGlow::shadowsAt(0.4, true).first();
    EXPECT_EQ(dark.color.rgb(), QColor(0xFF93C8EE).rgb());
    EXPECT_NEAR(dark.color.alphaF(), 0.3, 0.002);
    EXPECT_EQ(dark.offset, QPointF(0, 0));
    EXPECT_EQ(dark.blur, 0.5);

    for (int i = 0; i <= 300; ++i) {
        for (bool isDark : {false, true}) {
            for (const VexarinShadow &s : VexarinGlow::shadowsAt(i / 300.0, isDark)) {
                ASSERT_GE(s.color.alphaF(), 0.0);
                ASSERT_LE(s.color.alphaF(), 1.0);
            }
        }
    }
}

TEST(VexarinGlowTest, RunsOnlyWhileShownAndAllowed)
{
    bool disabled = true;
    TestClock clock;
    VexarinGlow glow(new QLabel(QStringLiteral("mark")), nullptr, clock.options(&disabled));
    glow.resize(80, 80);
    EXPECT_FALSE(glow.animating());

    // Disabled: shown, yet still, at keyframe 0.
    glow.show();
    clock.now += 2000ms;
    EXPECT_FALSE(glow.animating());
    EXPECT_EQ(glow.value(), 0);
    EXPECT_EQ(glow.currentShadows(), VexarinGlow::shadowsAt(0, false));

    // Turning animations on starts the loop once the setting is read again.
    disabled = false;
    glow.refreshAnimationSetting();
    EXPECT_TRUE(glow.animating());
    clock.now += std::chrono::milliseconds(VexarinGlow::periodMs / 3);
    EXPECT_DOUBLE_EQ(glow.value(), (VexarinGlow::periodMs / 3) / double(VexarinGlow::periodMs));
    // One loop on, it stands where it stood: the loop starts again at 0.
    clock.now += std::chrono::milliseconds(VexarinGlow::periodMs);
    EXPECT_DOUBLE_EQ(glow.value(), (VexarinGlow::periodMs / 3) / double(VexarinGlow::periodMs));

    // Off again: it stops and rests at keyframe 0.
    disabled = true;
    glow.refreshAnimationSetting();
    EXPECT_FALSE(glow.animating());
    EXPECT_EQ(glow.currentShadows(), VexarinGlow::shadowsAt(0, false));

    // Hidden, it does not run even when allowed.
    disabled = false;
    glow.hide();
    glow.refreshAnimationSetting();
    EXPECT_FALSE(glow.animating());
    glow.show();
    EXPECT_TRUE(glow.animating());
}

TEST(VexarinGlowTest, PausesWhileItsWindowIsHiddenOrMinimisedAndGoesOnWhereItStood)
{
    TestClock clock;
    QWidget window;
    window.resize(300, 300);
    auto *glow = new VexarinGlow(new QLabel(QStringLiteral("mark")), &window, clock.options());
    glow->setGeometry(110, 110, 72, 72);
    window.show();
    ASSERT_TRUE(glow->animating());
    clock.now += 1000ms;
    int stoodMs = 1000;
    const auto at = [](int ms) { return ms / double(VexarinGlow::periodMs); };
    EXPECT_DOUBLE_EQ(glow->value(), at(stoodMs));

    struct Case {
        const char *why;
        void (QWidget::*away)();
    };
    const Case cases[] = {
        {"minimised: the window still counts as visible, but nothing of it is seen", &QWidget::showMinimized},
        {"hidden, as a window closed to the tray is", &QWidget::hide},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        (window.*c.away)();
        EXPECT_FALSE(glow->animating()) << "no timer runs for a glow that cannot be seen";
        clock.now += 5000ms;
        EXPECT_DOUBLE_EQ(glow->value(), at(stoodMs));

        window.showNormal();
        ASSERT_TRUE(lumaroq::test::spinUntil([&] { return glow->animating(); }, 10s));
        EXPECT_DOUBLE_EQ(glow->value(), at(stoodMs)) << "it goes on from where it stood, without a jump";
        clock.now += 500ms;
        stoodMs += 500;
        EXPECT_DOUBLE_EQ(glow->value(), at(stoodMs));
    }
}

TEST(VexarinGlowTest, BlursEachRadiusOnceNotOnEveryFrame)
{
    TestClock clock;
    QWidget window;
    window.resize(300, 300);
    // Frames come quickly, so that the test steps through the loop at its own pace.
    auto *glow = new VexarinGlow(new QLabel(QStringLiteral("mark")), &window, clock.options(nullptr, 1));
    glow->setGeometry(110, 110, 72, 72);
    window.show();

    // The images one loop needs: one for each rounded radius and colour the shadows pass through.
    constexpr int stepMs = 100;
    constexpr int steps = VexarinGlow::periodMs / stepMs;
    QSet<QPair<qreal, QRgb>> needed;
    for (int step = 0; step < steps; ++step)
        for (const VexarinShadow &s : VexarinGlow::shadowsAt(step / double(steps), false))
            needed.insert({VexarinShadowCache::blurRadiusKey(s.blur), s.color.rgb()});
    ASSERT_GT(needed.size(), 10) << "the radii move over the loop";

    const auto drawLoop = [&] {
        for (int step = 1; step <= steps; ++step) {
            clock.now += std::chrono::milliseconds(stepMs);
            const auto expected = VexarinGlow::shadowsAt(step % steps / double(steps), false);
            ASSERT_TRUE(lumaroq::test::spinUntil([&] { return glow->currentShadows() == expected; }, 10s));
            (void)window.grab();
        }
    };
    drawLoop();
    EXPECT_EQ(glow->shadowCache().made(), needed.size()) << "a frame draws kept images";
    drawLoop();
    EXPECT_EQ(glow->shadowCache().made(), needed.size()) << "a second loop makes none";
}

TEST(VexarinGlowTest, AFrameRepaintsOnlyWhereAShadowChanged)
{
    TestClock clock;
    QWidget window;
    window.resize(400, 400);
    auto *glow = new VexarinGlow(new QLabel(QStringLiteral("mark")), &window, clock.options(nullptr, 5));
    glow->setGeometry(110, 110, 72, 72);
    // Well within what the shadows could reach in the brightest case, but below where they show: the
    // empty home's composer sits so under the mark.
    auto *below = new QLabel(QStringLiteral("below"), &window);
    below->setGeometry(60, glow->geometry().bottom() + 85, 200, 30);
    window.show();
    ASSERT_TRUE(lumaroq::test::spinUntil([&] { return below->isVisible(); }, 10s));
    lumaroq::test::spin(200ms); // the first paint of everything

    PaintWatch windowPaints, belowPaints;
    window.installEventFilter(&windowPaints);
    below->installEventFilter(&belowPaints);

    // The clock stands: frames come, but none changes the picture.
    lumaroq::test::spin(300ms);
    EXPECT_EQ(windowPaints.paints, 0) << "a frame like the last paints nothing";

    // The clock moves: frames repaint where the shadows show, and nothing else.
    ASSERT_TRUE(lumaroq::test::spinUntil([&] {
        clock.now += 100ms;
        lumaroq::test::spin(10ms);
        return windowPaints.paints >= 10;
    }, 20s)) << "frames come while the glow is shown";
    EXPECT_EQ(belowPaints.paints, 0);
    EXPECT_TRUE(glow->geometry().adjusted(-70, -70, 70, 80).contains(windowPaints.painted))
        << "painted " << windowPaints.painted.x() << "," << windowPaints.painted.y() << " "
        << windowPaints.painted.width() << "x" << windowPaints.painted.height();
}
