#include "vexarin_ai/features/models/models_controller.h"

#include "vexarin_ai/tests/support/assistant_api_fixture.h"

#include <QSignalSpy>

namespace lumaroq::test {
namespace {

struct ModelsControllerTest : AssistantApiFixture {
    int modelRequests() const
    {
        int n = 0;
        for (const auto &r : service.requests())
            n += r.path == "/api/assistant/models";
        return n;
    }
};

TEST_F(ModelsControllerTest, LoadsOnceForEveryCallerAndAgainAfterAFailure)
{
    ModelsController models(*api);
    EXPECT_FALSE(models.loading());
    EXPECT_FALSE(models.catalog().pickerEnabled);
    QSignalSpy changed(&models, &ModelsController::changed);

    script("GET", "/api/assistant/models", 500, R"({"error":{"code":"server_error","message":"Down."}})");
    const auto first = models.ensureLoaded();
    EXPECT_TRUE(models.ensureLoaded() == first) << "every caller gets the same pending load";
    test::await([](VexarinSharedFuture<void> f) -> QCoro::Task<> { co_await f; }(first));
    EXPECT_FALSE(models.loading()) << "a failed load is forgotten";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(models.catalog().items.isEmpty());

    const auto second = models.ensureLoaded();
    EXPECT_FALSE(second == first) << "the next call tries again";
    test::await([](VexarinSharedFuture<void> f) -> QCoro::Task<> { co_await f; }(second));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(models.catalog().items.size(), 4);
    EXPECT_TRUE(models.ensureLoaded() == second) << "a successful load is kept";
    EXPECT_EQ(modelRequests(), 2);

    {
        std::lock_guard lock(service.stateMutex());
        store->models["picker_enabled"] = false;
    }
    const auto third = models.refresh();
    EXPECT_FALSE(third == second) << "a refresh always loads";
    test::await([](VexarinSharedFuture<void> f) -> QCoro::Task<> { co_await f; }(third));
    EXPECT_FALSE(models.catalog().pickerEnabled);
    EXPECT_TRUE(models.ensureLoaded() == third);

    models.dispose();
    const auto fourth = models.refresh();
    test::await([](VexarinSharedFuture<void> f) -> QCoro::Task<> { co_await f; }(fourth));
    EXPECT_EQ(changed.count(), 2) << "no notice after disposal";
}

} // namespace
} // namespace lumaroq::test
