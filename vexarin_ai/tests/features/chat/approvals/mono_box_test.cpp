#include "vexarin_ai/features/chat/approvals/mono_box.h"

#include "testing/async_test.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace lumaroq::test {

// The text in a box is the one stop of the keyboard, marked while the keyboard is in it, and the box keeps its cursor
// in view: a long text is read to its end by keyboard alone, while a text just filled in shows its start.
TEST(MonoBoxTest, TheKeyboardWalksTheTextAndTheBoxFollowsItsCursor)
{
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    auto *text = new MonoText;
    text->setMonoText(lines.join(u'\n'), Qt::black);
    auto *box = new MonoBox(text, &window);
    column->addWidget(before);
    column->addWidget(box);
    window.resize(400, MonoBox::maxHeight + 80);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(spinUntil([&] { return window.isActiveWindow(); }));
    auto *scroll = box->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the text is taller than the box";
    EXPECT_EQ(bar->value(), 0) << "filled in, the text shows its start";
    EXPECT_EQ(text->textCursor().position(), 0) << "and the keyboard starts there";

    before->setFocus(Qt::OtherFocusReason);
    const QImage idle = box->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), text) << "Tab goes into the text, with no stop at the box around it";
    // The ring runs along the box's edge in the theme's focus colour.
    const QColor ring = HouseStyle::themeOf(box).focusRing.color;
    const QImage focused = box->grab().toImage();
    const QPoint edge(0, box->height() / 2);
    EXPECT_NE(idle.pixelColor(edge), ring);
    EXPECT_EQ(focused.pixelColor(edge), ring) << "the box shows that the keyboard is in it";

    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the end of the text came into view";
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0) << "and its start again";

    QTest::keyClick(text, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(box->grab().toImage(), idle) << "no mark once the keyboard has left";
}

} // namespace lumaroq::test
