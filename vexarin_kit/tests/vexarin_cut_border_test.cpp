#include "vexarin_kit/visuals/vexarin_cut_border.h"
#include "vexarin_kit/visuals/vexarin_cut_input_border.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QImage paintedBorder(const VexarinCutBorder &border, const QSize &canvas, const QRectF &rect)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    border.paint(&painter, rect);
    painter.end();
    return image;
}

int paintedPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

QList<QPointF> cornersOf(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

// The same corners with repeats dropped: a cut of 0 leaves the plain rectangle's four.
QList<QPointF> distinct(const QList<QPointF> &points)
{
    QList<QPointF> out;
    for (const QPointF &p : points)
        if (out.isEmpty() || out.last() != p)
            out.append(p);
    return out;
}

} // namespace

TEST(VexarinCutBorderTest, CutPathClampsTheCut)
{
    struct Case {
        const char *why;
        QRectF rect;
        qreal cut;
        qreal expected;
    };
    const Case cases[] = {
        {"a cut that fits is kept", {0, 0, 100, 40}, 8, 8},
        {"14 on a 20 x 100 rectangle is clamped to 10", {0, 0, 20, 100}, 14, 10},
        {"a cut past half the shorter side meets its middle", {0, 0, 100, 40}, 500, 20},
        {"a negative cut is none", {0, 0, 100, 40}, -5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QRectF r = c.rect;
        const qreal k = c.expected;
        const QList<QPointF> expected = {{r.left() + k, r.top()},    {r.right(), r.top()},
                                         {r.right(), r.bottom() - k}, {r.right() - k, r.bottom()},
                                         {r.left(), r.bottom()},      {r.left(), r.top() + k},
                                         {r.left() + k, r.top()}};
        EXPECT_EQ(cornersOf(VexarinCutBorder::cutPath(r, c.cut)), distinct(expected));
    }
    // The other two corners stay square and inside; the cut ones are outside.
    const QPainterPath path = VexarinCutBorder{.cut = 10}.path({0, 0, 100, 40});
    EXPECT_TRUE(path.contains(QPointF(99, 1)));
    EXPECT_TRUE(path.contains(QPointF(1, 39)));
    EXPECT_FALSE(path.contains(QPointF(2, 2)));
    EXPECT_FALSE(path.contains(QPointF(98, 38)));
}

TEST(VexarinCutBorderTest, InsetsFollowTheStrokeAlignment)
{
    struct Case {
        const char *why;
        qreal alignment;
        qreal inset;
    };
    const Case cases[] = {
        {"inside takes the full width", VexarinBorderSide::inside, 4},
        {"centred takes half", VexarinBorderSide::centred, 2},
        {"outside takes none", VexarinBorderSide::outside, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const VexarinCutBorder border{.cut = 8, .side = {.color = Qt::red, .width = 4, .alignment = c.alignment}};
        EXPECT_EQ(border.dimensions(), QMarginsF(c.inset, c.inset, c.inset, c.inset));
        EXPECT_EQ(cornersOf(border.innerPath({0, 0, 100, 40})),
                  cornersOf(VexarinCutBorder::cutPath(QRectF(0, 0, 100, 40).adjusted(c.inset, c.inset, -c.inset, -c.inset), 8)));
        const VexarinCutInputBorder field{.cut = 8, .borderSide = border.side};
        EXPECT_EQ(field.dimensions(), border.dimensions());
    }
    EXPECT_EQ(VexarinCutBorder{.cut = 8}.dimensions(), QMarginsF());
}

TEST(VexarinCutBorderTest, PaintsTheStrokeWhereItsAlignmentSays)
{
    const QRectF rect(20, 20, 100, 40);
    const QPainterPath outer = VexarinCutBorder::cutPath(rect, 10);
    const QSize canvas(140, 80);

    // None paints nothing, whatever its width.
    EXPECT_EQ(paintedPixels(paintedBorder({.cut = 10, .side = VexarinBorderSide::noStroke()}, canvas, rect)), 0);
    EXPECT_EQ(paintedPixels(paintedBorder({.cut = 10, .side = {.color = Qt::red, .width = 6, .none = true}}, canvas, rect)), 0);

    // An inside stroke of 2 stays within the outer path and reaches 2 pixels into it.
    const QImage inside = paintedBorder({.cut = 10, .side = {.color = Qt::red, .width = 2}}, canvas, rect);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (!outer.intersects(QRectF(x, y, 1, 1))) {
                ASSERT_EQ(qAlpha(inside.pixel(x, y)), 0) << x << "," << y;
            }
    EXPECT_EQ(inside.pixelColor(70, 20), QColor(Qt::red));
    EXPECT_EQ(inside.pixelColor(70, 21), QColor(Qt::red));
    EXPECT_EQ(qAlpha(inside.pixel(70, 22)), 0);
    // The square top-right corner is covered, the cut top-left one is not.
    EXPECT_EQ(inside.pixelColor(119, 20), QColor(Qt::red));
    EXPECT_EQ(qAlpha(inside.pixel(21, 21)), 0);

    // An outside stroke lies wholly outside; a centred one straddles the edge.
    const QImage outside = paintedBorder({.cut = 10, .side = {.color = Qt::red, .width = 2, .alignment = 1}}, canvas, rect);
    EXPECT_EQ(outside.pixelColor(70, 18), QColor(Qt::red));
    EXPECT_EQ(outside.pixelColor(70, 19), QColor(Qt::red));
    EXPECT_EQ(qAlpha(outside.pixel(70, 20)), 0);
    const QImage centred = paintedBorder({.cut = 10, .side = {.color = Qt::red, .width = 2, .alignment = 0}}, canvas, rect);
    EXPECT_EQ(centred.pixelColor(70, 19), QColor(Qt::red));
    EXPECT_EQ(centred.pixelColor(70, 20), QColor(Qt::red));
    EXPECT_EQ(qAlpha(centred.pixel(70, 21)), 0);
    EXPECT_EQ(qAlpha(centred.pixel(70, 18)), 0);

    // The field border paints the same stroke, without a gap for a label.
    const VexarinCutInputBorder field{.cut = 10, .borderSide = {.color = Qt::red, .width = 2}};
    QImage fieldImage(canvas, QImage::Format_ARGB32_Premultiplied);
    fieldImage.fill(Qt::transparent);
    QPainter painter(&fieldImage);
    field.paint(&painter, rect, 30, 40);
    painter.end();
    EXPECT_EQ(fieldImage, inside);
    EXPECT_TRUE(field.isOutline());
}

TEST(VexarinCutBorderTest, ScalesAndInterpolates)
{
    const VexarinBorderSide blue{.color = QColor(0, 0, 255), .width = 2};
    const VexarinCutBorder b{.cut = 20, .side = blue};
    const VexarinCutBorder a{.cut = 10, .side = {.color = QColor(0, 0, 255), .width = 4}};

    EXPECT_EQ(b.scale(0.5), (VexarinCutBorder{.cut = 10, .side = {.color = QColor(0, 0, 255), .width = 1}}));
    EXPECT_TRUE(b.scale(0).side.none);

    const auto mid = b.lerpFrom(&a, 0.5);
    ASSERT_TRUE(mid);
    EXPECT_DOUBLE_EQ(mid->cut, 15);
    EXPECT_DOUBLE_EQ(mid->side.width, 3);
    const auto towards = a.lerpTo(&b, 0.25);
    ASSERT_TRUE(towards);
    EXPECT_DOUBLE_EQ(towards->cut, 12.5);
    EXPECT_DOUBLE_EQ(towards->side.width, 3.5);

    // From nothing the border grows from zero; to nothing it shrinks away.
    const auto grown = b.lerpFrom(static_cast<const VexarinCutBorder *>(nullptr), 0.25);
    ASSERT_TRUE(grown);
    EXPECT_DOUBLE_EQ(grown->cut, 5);
    EXPECT_DOUBLE_EQ(grown->side.width, 0.5);
    const auto shrunk = b.lerpTo(static_cast<const VexarinCutBorder *>(nullptr), 0.75);
    ASSERT_TRUE(shrunk);
    EXPECT_DOUBLE_EQ(shrunk->cut, 5);

    // A border of another kind gives no result, in either direction and for the field border too.
    const VexarinCutInputBorder field{.cut = 8};
    EXPECT_FALSE(b.lerpFrom(&field, 0.5));
    EXPECT_FALSE(b.lerpTo(&field, 0.5));
    EXPECT_FALSE(field.lerpFrom(&b, 0.5));
    const auto fieldMid = field.lerpTo(&field, 0.5);
    ASSERT_TRUE(fieldMid);
    EXPECT_EQ(*fieldMid, field);

    // A stroke fading in from none keeps its own colour and only gains opacity.
    const VexarinBorderSide fading = VexarinBorderSide::lerp(VexarinBorderSide::noStroke(), blue, 0.5);
    EXPECT_FALSE(fading.none);
    EXPECT_EQ(fading.color.blue(), 255);
    EXPECT_NEAR(fading.color.alphaF(), 0.5, 0.01);
    EXPECT_DOUBLE_EQ(fading.width, 1);
}

TEST(VexarinCutBorderTest, ValueSemanticsAndTextForms)
{
    const VexarinBorderSide side{.color = QColor(0x4D93C8EE), .width = 0.5};
    const VexarinCutBorder a{.cut = 14, .side = side};
    EXPECT_EQ(a, (VexarinCutBorder{.cut = 14, .side = side}));
    EXPECT_NE(a, (VexarinCutBorder{.cut = 14}));
    EXPECT_NE(a, a.copyWith(VexarinBorderSide::noStroke()));
    EXPECT_EQ(a.copyWith(VexarinBorderSide::noStroke()).cut, 14);
    EXPECT_EQ(qHash(a), qHash(VexarinCutBorder{.cut = 14, .side = side}));
    QSet<VexarinCutBorder> set{a, a, VexarinCutBorder{.cut = 8}};
    EXPECT_EQ(set.size(), 2);

    EXPECT_EQ(VexarinCutBorder{.cut = 8}.toString(),
              QStringLiteral("VexarinCutBorder(cut: 8.0, side: VexarinBorderSide(color: #ff000000, width: 0.0, "
                             "style: none, alignment: -1.0))"));
    EXPECT_EQ((VexarinCutInputBorder{.cut = 8, .borderSide = {.color = QColor(0xFF2470B4), .width = 2}}.toString()),
              QStringLiteral("VexarinCutInputBorder(cut: 8.0, borderSide: VexarinBorderSide(color: #ff2470b4, "
                             "width: 2.0, style: solid, alignment: -1.0))"));
}
