#include "vexarin_kit/ui/vexarin_back_button.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Whether the arrow paints near (x, y) of its 24-unit grid.
bool inkAt(const QIcon &icon, int x, int y)
{
    const QImage image = icon.pixmap(QSize(24, 24), 1.0).toImage();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (qAlpha(image.pixel(x * image.width() / 24 + dx, y * image.height() / 24 + dy)) > 128)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(VexarinBackButtonTest, TheArrowPointsToWhereTheReadingStarts)
{
    struct Case { const char *why; Qt::LayoutDirection direction; int headX; int otherX; };
    const Case cases[] = {
        {"left to right: the head on the left", Qt::LeftToRight, 8, 16},
        {"right to left: the head on the right", Qt::RightToLeft, 16, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        VexarinBackButton button;
        button.setLayoutDirection(c.direction);
        EXPECT_TRUE(inkAt(button.icon(), c.headX, 9));
        EXPECT_FALSE(inkAt(button.icon(), c.otherX, 9));
        EXPECT_TRUE(inkAt(button.icon(), 12, 12)) << "the shaft";
    }
}

TEST(VexarinBackButtonTest, TakesTheGivenColourElseThePalettes)
{
    VexarinBackButton button;
    EXPECT_EQ(button.size(), QSize(40, 40));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Back"));

    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
    button.setPalette(palette);
    const QColor fromPalette = button.icon().pixmap(QSize(24, 24), 1.0).toImage().pixelColor(12, 12);
    EXPECT_GT(fromPalette.blue(), 200);
    EXPECT_LT(fromPalette.red(), 50);

    button.setArrowColor(QColor(255, 0, 0));
    const QColor given = button.icon().pixmap(QSize(24, 24), 1.0).toImage().pixelColor(12, 12);
    EXPECT_GT(given.red(), 200);
    EXPECT_LT(given.blue(), 50);
}
