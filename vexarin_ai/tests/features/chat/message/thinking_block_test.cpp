#include "vexarin_ai/features/chat/message/thinking_block.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

class ThinkingBlockTest : public ::testing::Test {
protected:
    ThinkingBlock &make(const QString &text, bool live)
    {
        block = std::make_unique<ThinkingBlock>(text, live, AppTheme::light(), AppStrings());
        block->resize(480, 300);
        block->show();
        return *block;
    }
    QAbstractButton *header() const { return block->findChild<QAbstractButton *>("thinking-toggle"); }
    QWidget *body() const { return block->findChild<QWidget *>("thinking-text"); }

    std::unique_ptr<ThinkingBlock> block;
};

TEST_F(ThinkingBlockTest, ALiveSectionShowsOpenAndAFinishedOneClosed)
{
    ThinkingBlock &b = make("Weighing the options", true);
    ASSERT_TRUE(header() && body());
    EXPECT_EQ(b.label(), "Thinking…");
    EXPECT_EQ(header()->text(), "Thinking…");
    EXPECT_TRUE(body()->isVisible());

    b.setContent("Weighing the options.", false);
    EXPECT_EQ(b.label(), "Thought process");
    EXPECT_FALSE(body()->isVisible()) << "without a choice of the user's a finished section closes";
    EXPECT_FALSE(b.expanded());
}

TEST_F(ThinkingBlockTest, TheUsersChoiceHoldsThroughRebuilds)
{
    ThinkingBlock &b = make("Step one", true);
    QTest::mouseClick(header(), Qt::LeftButton, {}, header()->rect().center());
    EXPECT_EQ(b.expanded(), std::optional<bool>(false));
    EXPECT_FALSE(body()->isVisible());
    b.setContent("Step one, step two", true);
    EXPECT_FALSE(body()->isVisible()) << "still closed while live";

    QTest::mouseClick(header(), Qt::LeftButton, {}, header()->rect().center());
    b.setContent("Step one, step two.", false);
    EXPECT_TRUE(body()->isVisible()) << "still open once finished";
    EXPECT_EQ(b.expanded(), std::optional<bool>(true));
}

TEST_F(ThinkingBlockTest, AnEmptySectionHasAHeaderAndNoBody)
{
    ThinkingBlock &b = make("", true);
    EXPECT_TRUE(header()->isVisible());
    EXPECT_FALSE(body()->isVisible());
    EXPECT_TRUE(b.shownExpanded());
}

TEST_F(ThinkingBlockTest, KeepsTheMeasuresOfTheHouse)
{
    make("A line of thought", true);
    block->adjustSize();
    const int headerHeight = header()->sizeHint().height();
    EXPECT_GE(headerHeight, 18 + 8) << "the chevron and 4 above and below";
    EXPECT_EQ(header()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(body()->geometry().top(), headerHeight);
    EXPECT_EQ(block->height(), headerHeight + body()->height() + 10) << "10 below the block";

    // The rule stands 13 in from the start edge, 2 wide, below a 4-pixel gap.
    const QImage image = body()->grab().toImage();
    const QColor rule = AppTheme::light().colors.outlineVariant;
    EXPECT_EQ(image.pixelColor(13, 6), rule);
    EXPECT_EQ(image.pixelColor(14, 6), rule);
    EXPECT_NE(image.pixelColor(12, 6), rule);
    EXPECT_NE(image.pixelColor(15, 6), rule);
    EXPECT_NE(image.pixelColor(13, 2), rule);
}

} // namespace
} // namespace lumaroq
