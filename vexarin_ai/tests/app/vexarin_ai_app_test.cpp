#include "vexarin_ai/app/vexarin_ai_app.h"

#include "platform/desktop/system_appearance.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QApplication>

namespace lumaroq::test {

struct VexarinAiAppTest : AppFixture {};

// In "system" mode the look follows the desktop's light or dark while the program runs; a chosen
// mode is kept whatever the desktop does.
TEST_F(VexarinAiAppTest, SystemModeFollowsTheDesktopWhileRunning)
{
    auto appearance = std::make_unique<FixedSystemAppearance>(false);
    FixedSystemAppearance *desktop = appearance.get();
    VexarinAiApp app(*services, {}, nullptr, std::move(appearance));
    ASSERT_EQ(services->themeMode(), ThemeMode::system);
    EXPECT_FALSE(app.dark());

    desktop->setDark(true);
    EXPECT_TRUE(app.dark());
    EXPECT_TRUE(HouseStyle::themeOf(&app).isDark) << "the house style in force is the dark one";
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);

    await(services->setThemeMode(ThemeMode::light));
    EXPECT_FALSE(app.dark());
    desktop->setDark(false);
    desktop->setDark(true);
    EXPECT_FALSE(app.dark()) << "a chosen mode is kept";

    await(services->setThemeMode(ThemeMode::system));
    EXPECT_TRUE(app.dark()) << "back to the desktop's";
    desktop->setDark(false);
    EXPECT_FALSE(app.dark());
}

} // namespace lumaroq::test
