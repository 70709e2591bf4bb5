#include "vexarin_ai/ui/track_load.h"

#include "testing/async_test.h"

#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace lumaroq;
using namespace std::chrono_literals;

namespace {

struct Owner : QObject {
    bool loading = false;
    std::exception_ptr error;
    QString value = QStringLiteral("old");
    // What loading was at each notification.
    QList<bool> notes;

    QCoro::Task<> load(std::function<QCoro::Task<QString>()> request)
    {
        return trackLoad(
            this, loading, error, [this] { notes.append(loading); }, std::move(request),
            [this](QString answer) { value = std::move(answer); });
    }
};

QCoro::Task<QString> answerLater(QString answer, bool fail)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(20ms);
    co_await timer;
    if (fail)
        throw std::runtime_error("refused");
    co_return answer;
}

} // namespace

TEST(TrackLoadTest, AnAnswerIsTakenAFailureKeptAndEachStartClearsTheLastFailure)
{
    Owner owner;
    test::await(owner.load([] { return answerLater(QStringLiteral("new"), true); }));
    EXPECT_TRUE(owner.error);
    EXPECT_EQ(owner.value, "old") << "a failure keeps what was there";
    EXPECT_FALSE(owner.loading);

    owner.notes.clear();
    auto loading = owner.load([] { return answerLater(QStringLiteral("new"), false); });
    EXPECT_TRUE(owner.loading);
    EXPECT_FALSE(owner.error) << "cleared as the load starts";
    test::await(std::move(loading));
    EXPECT_EQ(owner.value, "new");
    EXPECT_EQ(owner.notes, QList<bool>({true, false})) << "once as it starts, once as it ends";
}

TEST(TrackLoadTest, AnOwnerDeletedWhileTheRequestRunsIsNotTouched)
{
    // The owner's fields and callbacks write into state that outlives the owner, so that a touch after its
    // deletion shows here and not only under the address sanitizer.
    struct Left {
        bool loading = false;
        std::exception_ptr error;
        QStringList calls;
    };
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "a failure" : "an answer");
        auto left = std::make_shared<Left>();
        auto owner = std::make_unique<QObject>();
        auto loading = trackLoad(
            owner.get(), left->loading, left->error, [left] { left->calls.append(QStringLiteral("notify")); },
            [fail] { return answerLater(QStringLiteral("new"), fail); },
            [left](QString answer) { left->calls.append(QStringLiteral("apply ") + answer); });
        ASSERT_EQ(left->calls, QStringList {"notify"}) << "the load started";
        owner.reset();
        test::await(std::move(loading));
        EXPECT_EQ(left->calls, QStringList {"notify"}) << "neither applied nor notified once the owner is gone";
        EXPECT_TRUE(left->loading) << "its loading is not turned off";
        EXPECT_FALSE(left->error) << "its failure is not kept";
    }
}
