#include "vexarin_ai/ui/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace lumaroq;

// Lines start where the layout's text starts: at the left, and at the right in a right-to-left layout, where the
// first item stands rightmost and a centred line keeps its place in the middle.
TEST(FlowLayoutTest, LinesStartAtTheStartOfTheLayoutsDirection)
{
    struct Case { const char *why; Qt::LayoutDirection direction; bool centred; int firstX; int secondX; int wrappedX; };
    // Three items 100 wide with gaps of 10 in 250: two on the first line (210 wide), one on the second.
    const Case cases[] = {
        {"left to right", Qt::LeftToRight, false, 0, 110, 0},
        {"right to left", Qt::RightToLeft, false, 150, 40, 150},
        {"left to right, centred", Qt::LeftToRight, true, 20, 130, 75},
        {"right to left, centred", Qt::RightToLeft, true, 130, 20, 75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QWidget box;
        box.setLayoutDirection(c.direction);
        auto *flow = new FlowLayout(&box, 10);
        flow->setCentred(c.centred);
        QList<QWidget *> items;
        for (int i = 0; i < 3; ++i) {
            auto *item = new QWidget(&box);
            item->setFixedSize(100, 30);
            flow->addWidget(item);
            items.append(item);
        }
        flow->setGeometry(QRect(0, 0, 250, 200));
        EXPECT_EQ(items[0]->geometry(), QRect(c.firstX, 0, 100, 30));
        EXPECT_EQ(items[1]->geometry(), QRect(c.secondX, 0, 100, 30));
        EXPECT_EQ(items[2]->geometry(), QRect(c.wrappedX, 40, 100, 30));
    }
}
