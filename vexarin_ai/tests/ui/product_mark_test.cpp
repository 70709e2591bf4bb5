#include "vexarin_ai/ui/product_mark.h"

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

// The painted extent of every pixel that is not the background, in pixels.
QRect paintedBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool hasColour(const QImage &image, QRgb rgb)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == rgb)
                return true;
    return false;
}

} // namespace

TEST(ProductMarkTest, FillsTheDesignBoxCentredAtTheTop)
{
    // In a square of 654 the mark spans x from 1.5 to 652.5 and y from 0 to 654.
    QImage square(654, 654, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    ProductMark::paint(&painter, QRectF(0, 0, 654, 654), Qt::black);
    painter.end();
    EXPECT_EQ(paintedBounds(square), QRect(QPoint(1, 0), QPoint(652, 653))); // 1.5 and 652.5 reach into pixels 1 and 652
    EXPECT_LT(qAlpha(square.pixel(1, 300)), 200);             // half covered at the left edge
    EXPECT_EQ(qAlpha(square.pixel(2, 300)), 255);

    // A wide box keeps the scale of its shorter side and centres horizontally.
    QImage wide(300, 100, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::transparent);
    QPainter wp(&wide);
    ProductMark::paint(&wp, QRectF(0, 0, 300, 100), Qt::black);
    wp.end();
    const QRect bounds = paintedBounds(wide);
    EXPECT_NEAR(bounds.left(), (300 - 651 * 100.0 / 654) / 2, 1);
    EXPECT_NEAR(bounds.right(), 300 - (300 - 651 * 100.0 / 654) / 2, 1);
    EXPECT_EQ(bounds.top(), 0);

    // The accent is the blue, and it sits inside the body's hole.
    EXPECT_TRUE(hasColour(square, ProductMark::accentColour));
    EXPECT_EQ(square.pixel(400, 260), ProductMark::accentColour); // the bar past the chevron's tip
    EXPECT_EQ(qAlpha(square.pixel(120, 400)), 0);                 // the hole shows through
}

TEST(ProductMarkTest, BodyColourComesFromTheMarkOrTheAmbientText)
{
    QWidget red;
    QPalette p = red.palette();
    p.setColor(QPalette::WindowText, Qt::red);
    red.setPalette(p);
    auto *layout = new QVBoxLayout(&red);
    auto *ambient = new ProductMark(40);
    auto *white = new ProductMark(40, QColor(Qt::white));
    layout->addWidget(ambient);
    layout->addWidget(white);

    EXPECT_EQ(ambient->size(), QSize(40, 40));
    EXPECT_EQ(ambient->bodyColor(), QColor(Qt::red));
    EXPECT_EQ(white->bodyColor(), QColor(Qt::white));

    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ambient->render(&image, {}, {}, QWidget::RenderFlags());
    EXPECT_TRUE(hasColour(image, qRgb(255, 0, 0)));
    EXPECT_TRUE(hasColour(image, ProductMark::accentColour)); // the accent stays blue

    white->setColor(std::nullopt);
    EXPECT_EQ(white->bodyColor(), QColor(Qt::red));
    EXPECT_TRUE(ambient->accessibleName().isEmpty());
}
