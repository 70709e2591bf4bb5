#include "vexarin_ai/features/chat/approvals/mono_box.h"

#include "testing/async_test.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace lumaroq::test {

// The text in a box is the one stop of the keyboard, and the box keeps its cursor in view: a long text is read to its
// end by keyboard alone, while a text just filled in shows its start.
TEST(MonoBoxTest, TheKeyboardWalksTheTextAndTheBoxFollowsItsCursor)
{
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    auto *text = new MonoText;
    text->setMonoText(lines.join(u'\n'), Qt::black);
    MonoBox box(text);
    box.resize(400, MonoBox::maxHeight);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto *scroll = box.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus) << "no stop of its own around the text";
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the text is taller than the box";
    EXPECT_EQ(bar->value(), 0) << "filled in, the text shows its start";
    EXPECT_EQ(text->textCursor().position(), 0) << "and the keyboard starts there";

    text->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return text->hasFocus(); }));
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the end of the text came into view";
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0) << "and its start again";
}

} // namespace lumaroq::test
