#include "vexarin_kit/visuals/vexarin_shadow_cache.h"

#include <gtest/gtest.h>

TEST(VexarinShadowCacheTest, AShadowIsTheBlurredRectangleInItsColour)
{
    VexarinShadowCache cache;
    const QRgb blue = 0xFF30B5F8;
    const VexarinShadowCache::Shadow &shadow = cache.shadow(QSize(100, 60), 20, blue);
    // Three standard deviations (blur / 2) and a pixel beyond the rectangle on every side.
    EXPECT_EQ(shadow.origin, QPoint(-31, -31));
    ASSERT_EQ(shadow.image.size(), QSize(162, 122));

    struct Case {
        const char *why;
        QPoint at; // from the rectangle's top left
        int alpha;
        int tolerance;
    };
    const Case cases[] = {
        {"deep inside, fully covered", {50, 30}, 255, 1},
        {"on the middle of an edge, half", {-1, 30}, 125, 4},
        {"three deviations out, next to nothing", {-30, 30}, 0, 1},
        {"a corner is a quarter", {-1, -1}, 62, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QColor pixel = QColor::fromRgba(qUnpremultiply(shadow.image.pixel(c.at - shadow.origin)));
        EXPECT_NEAR(pixel.alpha(), c.alpha, c.tolerance);
        if (pixel.alpha() > 32) {
            // The colour at full strength (opacity is the painter's), within the rounding of a premultiplied pixel.
            EXPECT_NEAR(pixel.red(), qRed(blue), 2);
            EXPECT_NEAR(pixel.green(), qGreen(blue), 2);
            EXPECT_NEAR(pixel.blue(), qBlue(blue), 2);
        }
    }
}

TEST(VexarinShadowCacheTest, KeepsOneImagePerRadiusAndColourOfTheLastSize)
{
    VexarinShadowCache cache;
    const QRgb blue = 0xFF30B5F8;
    const qint64 first = cache.shadow(QSize(72, 72), 38.2, blue).image.cacheKey();
    EXPECT_EQ(cache.shadow(QSize(72, 72), 37.8, blue).image.cacheKey(), first) << "a radius near a pixel's";
    EXPECT_EQ(cache.shadow(QSize(72, 72), 38.2, 0x8030B5F8).image.cacheKey(), first) << "opacity is not the image's";
    EXPECT_NE(cache.shadow(QSize(72, 72), 38.6, blue).image.cacheKey(), first);
    EXPECT_NE(cache.shadow(QSize(72, 72), 38.2, 0xFF0F172A).image.cacheKey(), first);
    EXPECT_EQ(cache.made(), 3);
    EXPECT_EQ(cache.size(), 3);

    // A small blur keeps its half pixel: the dark theme's outline of 0.5 stays as sharp as it is.
    cache.shadow(QSize(72, 72), 0.5, blue);
    cache.shadow(QSize(72, 72), 1.0, blue);
    EXPECT_EQ(cache.made(), 5);

    // Another size: the images of the old one go.
    cache.shadow(QSize(80, 80), 38.2, blue);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.made(), 6);
}

TEST(VexarinShadowCacheTest, TheVisibleRectHoldsEveryPixelThatShowsAtThatOpacity)
{
    VexarinShadowCache cache;
    for (const qreal blur : {0.5, 18.0, 46.0}) {
        const VexarinShadowCache::Shadow &shadow = cache.shadow(QSize(72, 72), blur, 0xFF30B5F8);
        for (const qreal opacity : {0.05, 0.14, 0.26, 1.0}) {
            SCOPED_TRACE(testing::Message() << "blur " << blur << ", opacity " << opacity);
            const QRect visible = shadow.visibleRect(opacity);
            ASSERT_FALSE(visible.isEmpty());
            bool edgeShows[4] = {};
            for (int y = 0; y < shadow.image.height(); ++y) {
                for (int x = 0; x < shadow.image.width(); ++x) {
                    const QPoint at = shadow.origin + QPoint(x, y);
                    const bool shows = qAlpha(shadow.image.pixel(x, y)) * opacity >= 0.5;
                    if (shows && !visible.contains(at))
                        FAIL() << "a pixel that shows lies outside, at " << at.x() << "," << at.y();
                    edgeShows[0] |= shows && at.x() == visible.left();
                    edgeShows[1] |= shows && at.x() == visible.right();
                    edgeShows[2] |= shows && at.y() == visible.top();
                    edgeShows[3] |= shows && at.y() == visible.bottom();
                }
            }
            EXPECT_TRUE(edgeShows[0] && edgeShows[1] && edgeShows[2] && edgeShows[3]) << "no wider than it must be";
            if (opacity < 1.0)
                EXPECT_TRUE(shadow.visibleRect(1.0).contains(visible)) << "a fainter shadow shows less of its rim";
        }
    }
    EXPECT_TRUE(cache.shadow(QSize(72, 72), 18, 0xFF30B5F8).visibleRect(0).isEmpty());
}
