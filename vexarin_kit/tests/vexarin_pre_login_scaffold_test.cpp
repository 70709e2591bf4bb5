#include "vexarin_kit/prelogin/vexarin_app_mark_header.h"
#include "vexarin_kit/prelogin/vexarin_mark.h"
#include "vexarin_kit/prelogin/vexarin_pre_login_scaffold.h"

#include "testing/async_test.h"

#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The child's rectangle in the scaffold's coordinates once laid out at the given size.
QRect laidOut(VexarinPreLoginScaffold &scaffold, QSize size)
{
    scaffold.resize(size);
    scaffold.show();
    lumaroq::test::spin(std::chrono::milliseconds(20));
    QWidget *child = scaffold.child();
    return QRect(child->mapTo(&scaffold, QPoint(0, 0)), child->size());
}

} // namespace

TEST(VexarinPreLoginScaffoldTest, ContentIsAtMost420WideAndCentred)
{
    struct Case {
        const char *why;
        int windowWidth;
        int width;
        int left;
    };
    const Case cases[] = {
        {"a wide window centres 420", 1000, 420, 290},
        {"at 468 the limit is just reached", 468, 420, 24},
        {"a narrow window keeps 24 on each side", 400, 352, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        VexarinPreLoginScaffold scaffold(new QLabel(QStringLiteral("content")));
        EXPECT_EQ(scaffold.maxWidth(), 420);
        const QRect r = laidOut(scaffold, {c.windowWidth, 700});
        EXPECT_EQ(r.width(), c.width);
        EXPECT_EQ(r.left(), c.left);
        EXPECT_EQ(r.top(), 72);
    }
}

TEST(VexarinPreLoginScaffoldTest, TallContentScrollsWithSpaceAboveAndBelow)
{
    auto *tall = new QWidget;
    tall->setMinimumHeight(1500);
    VexarinPreLoginScaffold scaffold(tall);
    laidOut(scaffold, {800, 600});
    QScrollBar *bar = scaffold.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The scrolled page is the content plus 72 above and 96 below.
    EXPECT_EQ(scaffold.scrollArea()->widget()->height(), 72 + 1500 + 96);
    bar->setValue(bar->maximum());
    lumaroq::test::spin(std::chrono::milliseconds(10));
    const int bottom = tall->mapTo(scaffold.scrollArea()->viewport(), QPoint(0, tall->height())).y();
    EXPECT_EQ(scaffold.scrollArea()->viewport()->height() - bottom, 96);
}

TEST(VexarinPreLoginScaffoldTest, WrappedTextGetsABarOnlyWhenItDoesNotFit)
{
    // Sentences that wrap: at their narrowest (a word a line) they would be far taller than the
    // window, at 420 wide they are a few lines each.
    struct Case { const char *why; int sentences; bool bar; };
    const Case cases[] = {
        {"content that fits at 420 has no bar", 6, false},
        {"content taller than the window has one", 40, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        auto *column = new QWidget;
        auto *list = new QVBoxLayout(column);
        list->setContentsMargins(0, 0, 0, 0);
        QLabel *last = nullptr;
        for (int i = 0; i < c.sentences; ++i) {
            last = new QLabel(QStringLiteral("One account for the product and every other app of the maker, number %1.").arg(i));
            last->setWordWrap(true);
            list->addWidget(last);
        }
        VexarinPreLoginScaffold scaffold(column);
        laidOut(scaffold, {1100, 780});
        QScrollArea *scroll = scaffold.scrollArea();
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.bar);
        EXPECT_EQ(column->width(), 420);
        // Every line of the last sentence is laid out, and the page holds it with 96 below.
        EXPECT_GE(last->height(), last->heightForWidth(last->width()));
        const int bottom = last->mapTo(scroll->widget(), QPoint(0, last->height())).y();
        EXPECT_GE(scroll->widget()->height() - bottom, 96);
    }
}

TEST(VexarinPreLoginScaffoldTest, TheSpaceBelowGivesWayBeforeABarAppearsForItAlone)
{
    // Content of a fixed height and wrapped text, each in windows too short for the 96 below: with some room below
    // it, with none, and too short for the content itself.
    struct Case { const char *why; bool wrapped; int spareBelow; bool bar; };
    const Case cases[] = {
        {"fixed content with 40 to spare below has no bar", false, 40, false},
        {"wrapped content with 40 to spare below has no bar", true, 40, false},
        {"fixed content that just fits has no bar", false, 0, false},
        {"wrapped content that just fits has no bar", true, 0, false},
        {"fixed content 10 taller than the room scrolls", false, -10, true},
        {"wrapped content 10 taller than the room scrolls", true, -10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QWidget *content = nullptr;
        if (c.wrapped) {
            auto *label = new QLabel(QStringLiteral("One account for the product and every other app of the maker. ").repeated(12));
            label->setWordWrap(true);
            content = label;
        } else {
            content = new QWidget;
            content->setFixedHeight(500);
        }
        VexarinPreLoginScaffold scaffold(content);
        const int height = c.wrapped ? content->heightForWidth(420) : 500;
        laidOut(scaffold, {1000, 72 + height + c.spareBelow});
        QScrollArea *scroll = scaffold.scrollArea();
        QScrollBar *bar = scroll->verticalScrollBar();
        EXPECT_EQ(bar->isVisible(), c.bar);
        EXPECT_EQ(content->height(), c.wrapped ? content->heightForWidth(content->width()) : 500) << "laid out whole";
        EXPECT_EQ(content->mapTo(scroll->widget(), QPoint(0, 0)).y(), 72);
        // Scrolled to its end, the page keeps its 96 below; without a bar, what room there is.
        bar->setValue(bar->maximum());
        lumaroq::test::spin(std::chrono::milliseconds(10));
        const int bottom = content->mapTo(scroll->viewport(), QPoint(0, content->height())).y();
        EXPECT_EQ(scroll->viewport()->height() - bottom, c.bar ? 96 : c.spareBelow);
        if (c.wrapped || c.spareBelow < 20)
            continue;
        // Content that grows once shown takes the space below it too.
        content->setFixedHeight(520);
        lumaroq::test::spin(std::chrono::milliseconds(20));
        EXPECT_EQ(content->height(), 520);
        EXPECT_FALSE(bar->isVisible());
    }
}

TEST(VexarinMarkTest, PlainPiecesFollowTheBrightnessAccentStaysBlue)
{
    VexarinMark mark(16);
    EXPECT_EQ(mark.size(), QSize(16, 16));
    const auto paletteOf = [](QColor window) {
        QPalette p;
        p.setColor(QPalette::Window, window);
        return p;
    };
    mark.setPalette(paletteOf(QColor(0xF6F7F9)));
    EXPECT_EQ(mark.emblemColor(), QColor(0xFF0F172A));
    mark.setPalette(paletteOf(QColor(0x0B0C0E)));
    EXPECT_EQ(mark.emblemColor(), QColor(Qt::white));
    EXPECT_EQ(VexarinMark::accentColor().rgb(), QColor(0xFF0072CE).rgb());
    EXPECT_NEAR(VexarinMark::accentColor().alphaF(), 0.8, 0.01);

    // Drawn 16 wide and about 15.7 tall from the top, with gaps between the pieces.
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VexarinMark::paint(&painter, QRectF(0, 0, 160, 160), Qt::white);
    painter.end();
    int lowest = 0, whitePixels = 0, bluePixels = 0;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            lowest = y;
            whitePixels += c == QColor(Qt::white);
            bluePixels += c.blue() > 150 && c.red() < 40 && c.alpha() > 180;
        }
    }
    EXPECT_LE(lowest, 158);
    EXPECT_GT(whitePixels, 500);
    EXPECT_GT(bluePixels, 500);
}

TEST(VexarinAppMarkHeaderTest, TileHoldsTheMarkWithTheTitleBelow)
{
    auto *mark = new QWidget;
    mark->setFixedSize(40, 40);
    VexarinAppMarkHeader header(mark, QColor(0xFF2470B4), QStringLiteral("Vexarin"), 56);
    header.resize(300, header.sizeHint().height());
    header.show();
    lumaroq::test::spin(std::chrono::milliseconds(20));

    EXPECT_EQ(header.tile()->size(), QSize(56, 56));
    EXPECT_EQ(header.tile()->x(), (300 - 56) / 2);
    EXPECT_EQ(mark->geometry(), QRect(8, 8, 40, 40)); // centred in the tile
    EXPECT_EQ(header.titleLabel()->y(), 56 + 16);
    EXPECT_EQ(header.titleLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(header.titleLabel()->font().pixelSize(), 20);
    EXPECT_EQ(header.titleLabel()->font().weight(), 600);

    // The tile is the house shape with a cut of 14.
    QImage tile(56, 56, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    header.tile()->render(&tile, {}, {}, QWidget::RenderFlags());
    EXPECT_EQ(qAlpha(tile.pixel(2, 2)), 0);
    EXPECT_EQ(tile.pixelColor(16, 1), QColor(0xFF2470B4));
    EXPECT_EQ(tile.pixelColor(55, 0), QColor(0xFF2470B4));
    EXPECT_EQ(qAlpha(tile.pixel(53, 53)), 0);
}
