#include "vexarin_ai/tests/features/settings/settings_fixture.h"

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/settings/assistant_settings_controller.h"
#include "vexarin_ai/features/settings/assistant_settings_section.h"
#include "vexarin_ai/ui/house_switch.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace lumaroq::test {

struct AssistantSettingsSectionTest : SettingsFixture {
    std::unique_ptr<QWidget> window;
    AssistantSettingsController *settings = nullptr;
    MeController *me = nullptr;

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SettingsFixture::TearDown();
    }

    void show(bool withSummary)
    {
        window = std::make_unique<QWidget>();
        settings = new AssistantSettingsController(services->api(), {}, window.get());
        me = withSummary ? new MeController(services->api(), window.get()) : nullptr;
        auto *section = new AssistantSettingsSection(*settings, me, AppLocalizations::forLocale(QLocale(QLocale::English)),
                                                     window.get());
        section->resize(640, 600);
        window->resize(640, 600);
        window->show();
        (void)settings->load();
    }

    template<class T = QWidget>
    T *find(const char *key) const
    {
        return window->findChild<T *>(QString::fromLatin1(key));
    }
    bool visible(const char *key) const
    {
        QWidget *w = find(key);
        return w && w->isVisibleTo(window.get());
    }
    void setRecipes(bool known, bool enabled)
    {
        std::lock_guard guard(service.stateMutex());
        if (known)
            assistant->me["features"] = {{"recipes", enabled}};
        else
            assistant->me.erase("features");
    }
};

TEST_F(AssistantSettingsSectionTest, ASwitchMovesOnlyWithTheServicesAnswerAndAFailedSaveShowsItsText)
{
    show(false);
    ASSERT_TRUE(spinUntil([&] { return settings->settings().has_value(); }));
    auto *euOnly = find<HouseSwitch>("setting-eu-only");
    ASSERT_TRUE(euOnly);
    EXPECT_FALSE(euOnly->isChecked());

    script("PATCH", settingsPath, 200, R"({"eu_only":true,"content_learning":false,"memory":true})", 400ms);
    euOnly->click();
    EXPECT_FALSE(euOnly->isChecked()) << "never a value the service has not stored";
    EXPECT_TRUE(euOnly->isHeld());
    EXPECT_TRUE(find<HouseSwitch>("setting-content-learning")->isHeld());
    ASSERT_TRUE(spinUntil([&] { return euOnly->isChecked(); }));
    EXPECT_FALSE(euOnly->isHeld());
    EXPECT_FALSE(find<HouseSwitch>("setting-content-learning")->isHeld());

    scriptOffline("PATCH", settingsPath);
    euOnly->click();
    ASSERT_TRUE(spinUntil([&] { return !settings->saving(); }));
    EXPECT_TRUE(euOnly->isChecked()) << "the old position";
    ASSERT_TRUE(visible("assistant-settings-error"));
    EXPECT_EQ(find<QLabel>("assistant-settings-error")->text(), "Something went wrong on our side. Please try again later.");
}

TEST_F(AssistantSettingsSectionTest, TheContentLearningSwitchFollowsWhetherRecipesAreOpenToTheAccount)
{
    struct Case {
        const char *why;
        bool withSummary;
        bool known;
        bool enabled;
        bool shown;
    };
    const Case cases[] = {
        {"no summary", false, true, false, true},
        {"recipes off", true, true, false, false},
        {"recipes on", true, true, true, true},
        {"the summary does not speak of recipes", true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        setRecipes(c.known, c.enabled);
        show(c.withSummary);
        ASSERT_TRUE(spinUntil([&] { return settings->settings().has_value(); }));
        if (c.withSummary) {
            EXPECT_TRUE(visible("setting-content-learning")) << "shown while the summary is still loading";
            await(me->refresh());
        }
        EXPECT_EQ(visible("setting-content-learning"), c.shown);
        window.reset();
    }
}

TEST_F(AssistantSettingsSectionTest, AFailedFirstLoadShowsTheErrorViewWhoseRetryShowsTheCard)
{
    scriptOffline("GET", settingsPath, 200ms);
    show(false);
    EXPECT_TRUE(visible("assistant-settings-loading"));
    ASSERT_TRUE(spinUntil([&] { return visible("error-retry-button"); }));
    EXPECT_FALSE(visible("assistant-settings"));
    find<QPushButton>("error-retry-button")->click();
    ASSERT_TRUE(spinUntil([&] { return visible("assistant-settings"); }));
    EXPECT_FALSE(visible("error-retry-button"));
}

} // namespace lumaroq::test
