#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/tests/support/app_fixture.h"

#include <QSignalSpy>

namespace lumaroq::test {

struct MeControllerTest : AppFixture {
    std::unique_ptr<MeController> me;
    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("u1");
        me = std::make_unique<MeController>(services->api());
    }
    void TearDown() override
    {
        me.reset();
        AppFixture::TearDown();
    }
    static std::string summary(double available)
    {
        return R"({"user":{"name":"Ada"},"balance":{"available_eur":)" + std::to_string(available) + "}}";
    }
};

TEST_F(MeControllerTest, AFailureKeepsTheLastSummaryAndTheNextRefreshClearsIt)
{
    scriptMe(200, summary(5));
    await(me->refresh());
    ASSERT_TRUE(me->me());
    EXPECT_EQ(me->me()->balance.availableEur, 5);

    scriptMe(500, R"({"error":{"code":"server_error","message":"Down."}})");
    await(me->refresh());
    EXPECT_TRUE(me->error());
    EXPECT_EQ(me->me()->balance.availableEur, 5) << "the old balance stays on screen";

    QSignalSpy changed(me.get(), &MeController::changed);
    scriptMe(200, summary(7), std::chrono::milliseconds(100));
    auto running = me->refresh();
    EXPECT_FALSE(me->error()) << "cleared as the refresh starts";
    EXPECT_EQ(changed.count(), 1);
    await(std::move(running));
    EXPECT_EQ(me->me()->balance.availableEur, 7);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(MeControllerTest, OnlyTheLatestRefreshDecides)
{
    scriptMe(200, summary(1), std::chrono::milliseconds(300));
    scriptMe(200, summary(2));
    auto older = me->refresh();
    // The older request reaches the service first and takes the slow answer.
    ASSERT_TRUE(spinUntil([&] { return requestsTo("GET", "/api/assistant/me").size() == 1; }));
    await(me->refresh());
    EXPECT_EQ(me->me()->balance.availableEur, 2);
    await(std::move(older));
    EXPECT_EQ(me->me()->balance.availableEur, 2) << "a late answer to an older refresh is dropped";
}

TEST_F(MeControllerTest, DisposingDuringARefreshStoresTheAnswerAndNotifiesNobody)
{
    scriptMe(200, summary(3), std::chrono::milliseconds(100));
    auto running = me->refresh();
    QSignalSpy changed(me.get(), &MeController::changed);
    me->dispose();
    await(std::move(running));
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(me->me());
    EXPECT_EQ(me->me()->balance.availableEur, 3);
}

} // namespace lumaroq::test
