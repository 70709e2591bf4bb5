#include "vexarin_kit/visuals/vexarin_glow.h"

#include "testing/async_test.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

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
    VexarinGlow glow(new QLabel(QStringLiteral("mark")), nullptr, [&disabled] { return disabled; });
    glow.resize(80, 80);
    EXPECT_FALSE(glow.animating());

    // Disabled: shown, yet still, at keyframe 0.
    glow.show();
    lumaroq::test::spin(std::chrono::milliseconds(50));
    EXPECT_FALSE(glow.animating());
    EXPECT_EQ(glow.currentShadows(), VexarinGlow::shadowsAt(0, false));

    // Turning animations on starts the loop once the setting is read again.
    disabled = false;
    glow.refreshAnimationSetting();
    EXPECT_TRUE(glow.animating());
    ASSERT_TRUE(lumaroq::test::spinUntil([&] { return glow.value() > 0; }, std::chrono::seconds(20)));

    // Off again: it stops and rests at keyframe 0.
    disabled = true;
    glow.refreshAnimationSetting();
    EXPECT_FALSE(glow.animating());
    EXPECT_EQ(glow.currentShadows(), VexarinGlow::shadowsAt(0, false));

    // Hidden, it does not tick even when allowed.
    disabled = false;
    glow.hide();
    glow.refreshAnimationSetting();
    EXPECT_FALSE(glow.animating());
    glow.show();
    EXPECT_TRUE(glow.animating());
}
