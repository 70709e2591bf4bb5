#include "vexarin_ai/features/settings/assistant_section.h"

#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/features/settings/assistant_settings_controller.h"
#include "vexarin_ai/features/settings/memory_controller.h"
#include "vexarin_ai/features/settings/settings_screen.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "vexarin_ai/ui/house_switch.h"

#include <QTest>

namespace lumaroq::test {

struct AssistantSectionTest : AppFixture {
    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("acct-1");
    }

    size_t requestsTo(const std::string &method, const std::string &path) const
    {
        size_t n = 0;
        for (const auto &r : service.requests())
            n += r.method == method && r.path == path;
        return n;
    }

    static void settle() { EXPECT_TRUE(settleEvents()); }
};

TEST_F(AssistantSectionTest, EveryShowingMakesAndLoadsItsOwnControllersAndLeavingDisposesThem)
{
    SettingsScreen screen(SettingsContext {*services});
    screen.resize(1000, 760);
    screen.show();
    settle();
    screen.choose(SettingsSection::assistant);
    auto *section = screen.findChild<AssistantSection *>();
    ASSERT_TRUE(section);
    QPointer<AssistantSettingsController> settings(&section->settings());
    QPointer<MemoryController> memory(&section->memory());
    ASSERT_TRUE(spinUntil([&] { return settings->settings() && memory->loaded(); }));
    EXPECT_EQ(requestsTo("GET", "/api/assistant/settings"), 1u);
    EXPECT_EQ(requestsTo("GET", "/api/assistant/memories"), 1u);
    EXPECT_TRUE(section->findChild<HouseSwitch *>() != nullptr) << "the cards are there";

    screen.choose(SettingsSection::account);
    // The section goes once the event that took it off the screen is done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen.findChild<AssistantSection *>());
    ASSERT_TRUE(memory && settings);
    EXPECT_TRUE(memory->disposed());
    EXPECT_TRUE(settings->disposed());
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !settings && !memory;
    })) << "nothing pending keeps them";

    screen.choose(SettingsSection::assistant);
    section = screen.findChild<AssistantSection *>();
    ASSERT_TRUE(section);
    ASSERT_TRUE(spinUntil([&] { return section->memory().loaded(); }));
    EXPECT_EQ(requestsTo("GET", "/api/assistant/settings"), 2u) << "loaded afresh";
    EXPECT_EQ(requestsTo("GET", "/api/assistant/memories"), 2u);
}

TEST_F(AssistantSectionTest, StoringEuOnlyReloadsTheCatalogueOfThePageAndWorksWithoutOne)
{
    for (const bool withModels : {true, false}) {
        SCOPED_TRACE(withModels);
        ModelsController models(services->api());
        SettingsContext context {*services};
        if (withModels)
            context.models = &models;
        const size_t before = requestsTo("GET", "/api/assistant/models");
        {
            AssistantSection section(context);
            ASSERT_TRUE(spinUntil([&] { return section.settings().settings().has_value(); }));
            const bool was = section.settings().settings()->euOnly;
            await(section.settings().setEuOnly(!was));
            EXPECT_EQ(section.settings().settings()->euOnly, !was);
            ASSERT_TRUE(spinUntil([&] { return !withModels || requestsTo("GET", "/api/assistant/models") > before; }));
            spin(std::chrono::milliseconds(200));
            EXPECT_EQ(requestsTo("GET", "/api/assistant/models") - before, withModels ? 1u : 0u);
        }
        models.dispose();
        settle();
    }
}

} // namespace lumaroq::test
