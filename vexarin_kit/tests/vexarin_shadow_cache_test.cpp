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
