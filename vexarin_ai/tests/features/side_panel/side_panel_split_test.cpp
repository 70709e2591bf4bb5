#include "vexarin_ai/features/side_panel/side_panel_page.h"
#include "vexarin_ai/features/side_panel/side_panel_split.h"
#include "vexarin_ai/features/side_panel/side_panel_view.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QCursor>
#include <QTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

struct Split {
    SidePanelController panel;
    QWidget *chat = new QWidget;
    SidePanelSplit split{panel, chat, AnswerContext()};

    explicit Split(int width)
    {
        split.resize(width, 600);
        split.show();
    }
    void openCode() { panel.open(QStringLiteral("x = 1"), QStringLiteral("python"), false, QStringLiteral("python")); }
};

TEST(SidePanelSplitTest, ClosedShowsTheChatAloneOpenSharesTheWidth)
{
    Split s(1000);
    EXPECT_EQ(s.chat->geometry(), QRect(0, 0, 1000, 600));
    EXPECT_FALSE(s.split.panelView());
    EXPECT_FALSE(s.split.divider()->isVisible());

    s.openCode();
    ASSERT_TRUE(s.split.panelView());
    EXPECT_EQ(s.split.panelView()->geometry(), QRect(550, 0, 450, 600));
    EXPECT_EQ(s.split.divider()->geometry(), QRect(543, 0, 7, 600));
    EXPECT_EQ(s.chat->geometry(), QRect(0, 0, 543, 600));
    EXPECT_EQ(s.split.divider()->objectName(), QStringLiteral("panel-divider"));
    EXPECT_EQ(s.split.divider()->cursor().shape(), Qt::SplitHCursor);

    // The panel's close button closes the panel through the controller.
    s.split.panelView()->findChild<QToolButton *>(QStringLiteral("panel-close"))->click();
    EXPECT_FALSE(s.panel.content());
    EXPECT_FALSE(s.split.panelView());
    EXPECT_EQ(s.chat->geometry(), QRect(0, 0, 1000, 600));

    // A narrow split gives the panel its least width whatever the fraction.
    s.panel.setFraction(0.9);
    s.split.resize(600, 600);
    s.openCode();
    EXPECT_EQ(s.split.panelView()->width(), 320);
    EXPECT_EQ(s.chat->width(), 600 - 320 - 7);
}

TEST(SidePanelSplitTest, DraggingLeftWidensThePanelFromItsDrawnWidth)
{
    Split s(1000);
    s.openCode();
    QSignalSpy changed(&s.panel, &SidePanelController::changed);
    QWidget *divider = s.split.divider();
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(3, 300));
    QTest::mouseMove(divider, QPoint(3 - 100, 300));
    EXPECT_DOUBLE_EQ(s.panel.fraction(), 0.55);
    EXPECT_EQ(s.split.panelView()->width(), 550);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, divider->mapFromGlobal(QCursor::pos()));
    EXPECT_EQ(changed.count(), 1);

    // Far to the right the fraction's floor holds, and the panel keeps its least width.
    s.split.dragDivider(5000);
    EXPECT_DOUBLE_EQ(s.panel.fraction(), 0.1);
    EXPECT_EQ(s.split.panelView()->width(), 320);
    EXPECT_EQ(changed.count(), 2);

    // A stored 0.9 that a narrow split overrides is corrected by the first drag.
    s.panel.setFraction(0.9);
    s.split.resize(640, 600);
    ASSERT_EQ(s.split.panelView()->width(), 320);
    s.split.dragDivider(-10);
    EXPECT_DOUBLE_EQ(s.panel.fraction(), 330.0 / 640.0);
}

TEST(SidePanelPageTest, CloseAndEscapePopThePage)
{
    SidePanelController panel;
    panel.open(QStringLiteral("x"), std::nullopt, false, QStringLiteral("Code"));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "close button");
        VexarinNavigator navigator;
        navigator.resize(420, 700);
        navigator.push(new QWidget);
        navigator.show();
        auto *page = new SidePanelPage(panel, AnswerContext());
        auto pushed = navigator.push(page);
        EXPECT_EQ(page->objectName(), QStringLiteral("side-panel-page"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->hasFocus(); }, 10000)) << "the page takes the focus";
        if (byEscape) {
            QTest::keyClick(page, Qt::Key_Escape, Qt::ShiftModifier);
            EXPECT_EQ(navigator.depth(), 2) << "only Escape without modifiers";
            QTest::keyClick(page->view()->codeView(), Qt::Key_Escape);
        } else {
            page->findChild<QToolButton *>(QStringLiteral("panel-close"))->click();
        }
        EXPECT_EQ(navigator.depth(), 1);
    }
    EXPECT_TRUE(panel.content()) << "closing the panel is the shell's, when the page's push completes";
}

TEST(SidePanelPageTest, ANavigatorThatCannotPopKeepsThePage)
{
    SidePanelController panel;
    panel.open(QStringLiteral("x"), std::nullopt, false, QStringLiteral("Code"));
    VexarinNavigator navigator;
    auto *page = new SidePanelPage(panel, AnswerContext());
    navigator.push(page);
    navigator.show();
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.current(), page);
}

} // namespace
} // namespace lumaroq
