#include "vexarin_ai/ui/house_switch.h"

#include "vexarin_ai/ui/theme/house_style.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumaroq;

// The switch draws no text of its own: a reader that reaches it hears the row's title and its state.
TEST(HouseSwitchRowTest, AReaderMeetsTheSwitchByItsRowsTitle)
{
    HouseSwitchRow row(QStringLiteral("setting-notify"), QPixmap(), QStringLiteral("Notify me when an answer finishes"),
                       QStringLiteral("Only while the window is in the background."), false);
    row.show();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(row.toggle());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Notify me when an answer finishes"));
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
    row.toggle()->click();
    EXPECT_TRUE(iface->state().checked);
}

// A switch held while its change is saved keeps the keyboard focus, which a disabled one would lose to
// nothing, and takes no change by any way in: Space, a click, the row's texts or a reader's action. A
// reader hears it unavailable meanwhile; released, it toggles again.
TEST(HouseSwitchTest, AHeldSwitchKeepsTheFocusAndTakesNoChange)
{
    HouseSwitchRow row(QStringLiteral("setting-memory"), QPixmap(), QStringLiteral("Memory"),
                       QStringLiteral("Remember what you tell it."), false);
    row.resize(400, 60);
    row.show();
    QApplication::setActiveWindow(&row);
    HouseSwitch *toggle = row.toggle();
    toggle->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(toggle->hasFocus());
    QSignalSpy toggled(toggle, &HouseSwitch::toggled);

    row.setHeld(true);
    EXPECT_TRUE(toggle->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_TRUE(iface && iface->actionInterface());
    EXPECT_TRUE(iface->state().disabled);
    EXPECT_TRUE(iface->state().focused);
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    QTest::keyClick(toggle, Qt::Key_Space);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(10, row.height() / 2));
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_TRUE(toggle->hasFocus());

    row.setHeld(false);
    EXPECT_FALSE(iface->state().disabled);
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle->isChecked());
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggled.count(), 2);
}

// On is towards the row's end: the right in a left-to-right window, the left in a right-to-left one, as
// the thumb is drawn and as its place says.
TEST(HouseSwitchTest, TheThumbSitsAtTheRowsEndWhenOnMirroredRightToLeft)
{
    struct Case {
        const char *why;
        Qt::LayoutDirection direction;
        bool on;
        bool atRight;
    };
    const Case cases[] = {
        {"left to right, off", Qt::LeftToRight, false, false},
        {"left to right, on", Qt::LeftToRight, true, true},
        {"right to left, off", Qt::RightToLeft, false, true},
        {"right to left, on", Qt::RightToLeft, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        HouseSwitch toggle;
        toggle.setLayoutDirection(c.direction);
        toggle.setChecked(c.on);
        toggle.resize(toggle.sizeHint());
        const QRectF thumb = toggle.thumbRect();
        EXPECT_EQ(thumb.center().x() > toggle.width() / 2.0, c.atRight) << "the place it says";

        const TonalScheme &colours = HouseStyle::themeOf(&toggle).colors;
        const QColor thumbColour = c.on ? colours.onPrimary : colours.outline;
        const QColor fillColour = c.on ? colours.primary : colours.surfaceContainerHighest;
        const QImage picture = toggle.grab().toImage();
        const int y = picture.height() / 2;
        const int start = picture.height() / 2;
        const int end = picture.width() - 1 - picture.height() / 2;
        const QColor atStart = picture.pixelColor(start, y);
        const QColor atEnd = picture.pixelColor(end, y);
        EXPECT_EQ((c.atRight ? atEnd : atStart).rgb(), thumbColour.rgb()) << "the thumb is drawn there";
        EXPECT_EQ((c.atRight ? atStart : atEnd).rgb(), fillColour.rgb()) << "only the track at the other end";
    }
}
