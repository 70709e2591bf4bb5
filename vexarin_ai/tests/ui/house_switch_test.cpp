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
