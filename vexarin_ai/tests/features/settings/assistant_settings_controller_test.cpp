#include "vexarin_ai/tests/features/settings/settings_fixture.h"

#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/features/settings/assistant_settings_controller.h"

#include <QPointer>
#include <QSignalSpy>

namespace lumaroq::test {

struct AssistantSettingsControllerTest : SettingsFixture {
    std::unique_ptr<ModelsController> models;
    std::unique_ptr<AssistantSettingsController> settings;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        models = std::make_unique<ModelsController>(services->api());
        ModelsController *catalogue = models.get();
        settings = std::make_unique<AssistantSettingsController>(services->api(), [catalogue] { catalogue->refresh(); });
    }

    void TearDown() override
    {
        settings.reset();
        models.reset();
        SettingsFixture::TearDown();
    }

    size_t catalogueLoads() const { return requestsTo("GET", modelsPath).size(); }
};

TEST_F(AssistantSettingsControllerTest, EuOnlyReloadsTheCatalogueOnceOnlyWhenTheStoredValueChanged)
{
    struct Case {
        const char *why;
        int status;       // 0: the stand-in stores it
        const char *body; // the scripted answer
        bool stored;
        size_t reloads;
    };
    const Case cases[] = {
        {"stored", 0, "", true, 1},
        {"an answer that keeps the old value", 200, R"({"eu_only":false,"content_learning":false,"memory":true})",
         false, 0},
        {"a refusal", 503, R"({"error":{"code":"unavailable","message":"Down."}})", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        setStored("eu_only", false);
        await(settings->load());
        ASSERT_TRUE(settings->settings());
        await([](VexarinSharedFuture<void> f) -> QCoro::Task<> { co_await f; }(models->ensureLoaded()));
        const size_t before = catalogueLoads();
        if (c.status)
            script("PATCH", settingsPath, c.status, c.body);

        await(settings->setEuOnly(true));
        EXPECT_EQ(settings->settings()->euOnly, c.stored);
        EXPECT_EQ(settings->error() != nullptr, c.status >= 400);
        EXPECT_FALSE(settings->saving());
        // The reload runs on its own: wait for it when one is due, and then for any second one.
        if (c.reloads) {
            EXPECT_TRUE(spinUntil([&] { return catalogueLoads() > before; }));
        }
        spin(150ms);
        EXPECT_EQ(catalogueLoads() - before, c.reloads);
        EXPECT_EQ(Json::parse(requestsTo("PATCH", settingsPath).back().body), Json({{"eu_only", true}}))
            << "only the changed setting is sent";
    }
    // The stand-in's catalogue follows the stored setting.
    ASSERT_TRUE(spinUntil([&] { return models->catalog().items.size() == 2; }))
        << "only the models processed in the EU";
}

// The settings may close before the answer: a released controller still has the catalogue
// reloaded, and goes once its save has ended.
TEST_F(AssistantSettingsControllerTest, AReleasedControllerStillReloadsTheCatalogue)
{
    setStored("eu_only", false);
    await([](VexarinSharedFuture<void> f) -> QCoro::Task<> { co_await f; }(models->ensureLoaded()));
    const size_t before = catalogueLoads();
    ModelsController *catalogue = models.get();
    QPointer<AssistantSettingsController> released =
        new AssistantSettingsController(services->api(), [catalogue] { catalogue->refresh(); });
    await(released->load());
    script("PATCH", settingsPath, 200, R"({"eu_only":true,"content_learning":false,"memory":true})", 150ms);
    (void)released->setEuOnly(true);
    QSignalSpy changes(released.data(), &AssistantSettingsController::changed);
    released->release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(released) << "kept while its save runs";
    EXPECT_TRUE(spinUntil([&] { return catalogueLoads() > before; }));
    EXPECT_EQ(changes.count(), 0) << "nobody is told";
    EXPECT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return released.isNull();
    }));
}

TEST_F(AssistantSettingsControllerTest, AChangeAskedForDuringASaveIsDroppedAndTheAnswerMovesEverySwitch)
{
    await(settings->load());
    // The service also turns memory off: whatever it stored is shown.
    script("PATCH", settingsPath, 200, R"({"eu_only":false,"content_learning":true,"memory":false})", 400ms);
    QSignalSpy changes(settings.get(), &AssistantSettingsController::changed);
    auto saving = settings->setContentLearning(true);
    ASSERT_TRUE(settings->saving());
    EXPECT_FALSE(settings->settings()->contentLearning) << "not optimistic";
    await(settings->setMemory(true));
    await(settings->setEuOnly(true));
    await(std::move(saving));

    EXPECT_EQ(requestsTo("PATCH", settingsPath).size(), 1u) << "the changes asked for meanwhile were dropped";
    EXPECT_EQ(*settings->settings(), (AssistantSettings {.memory = false, .euOnly = false, .contentLearning = true}));
    EXPECT_EQ(changes.size(), 2) << "saving on, saving off";
    spin(100ms);
    EXPECT_EQ(catalogueLoads(), 0u) << "a dropped EU-only change reloads nothing";
}

TEST_F(AssistantSettingsControllerTest, WorksWithoutACatalogueToReloadAndKeepsOldSettingsWhenALoadFails)
{
    AssistantSettingsController plain(services->api());
    await(plain.load());
    await(plain.setEuOnly(true));
    EXPECT_TRUE(plain.settings()->euOnly);
    EXPECT_TRUE(storedSettings()["eu_only"].get<bool>());

    scriptOffline("GET", settingsPath);
    await(plain.load());
    EXPECT_TRUE(plain.error());
    ASSERT_TRUE(plain.settings()) << "a failed load keeps the settings it had";
    EXPECT_TRUE(plain.settings()->euOnly);
}

} // namespace lumaroq::test
