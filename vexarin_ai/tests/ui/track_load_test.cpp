#include "vexarin_ai/ui/track_load.h"

#include "testing/async_test.h"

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
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "a failure" : "an answer");
        auto owner = std::make_unique<Owner>();
        auto loading = owner->load([fail] { return answerLater(QStringLiteral("new"), fail); });
        owner.reset();
        // Under the address sanitizer a write into the deleted owner ends the test.
        test::await(std::move(loading));
    }
}
