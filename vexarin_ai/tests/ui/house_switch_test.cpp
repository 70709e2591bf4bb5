#include "vexarin_ai/ui/house_switch.h"

#include <QAccessible>
#include <QApplication>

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
