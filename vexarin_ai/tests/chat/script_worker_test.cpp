#include "vexarin_ai/features/chat/math_builder.h"
#include "vexarin_ai/features/chat/script_worker.h"
#include "vexarin_ai/tests/answer_test_support.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using test::waitUntil;

TEST(ScriptWorkerTest, WarmStartWithoutItsBundleNeitherBlocksNorHidesTheFailure)
{
    auto worker = std::make_unique<ScriptWorker>(
        ScriptWorker::Options{.typesetterPath = QStringLiteral(":/no/such/typesetter.js")});
    QElapsedTimer timer;
    timer.start();
    worker->warmTypesetter();
    EXPECT_LT(timer.elapsed(), 100);
    const auto r = worker->texToSvg(QStringLiteral("x"), false).result();
    EXPECT_FALSE(r.svg.has_value());
    EXPECT_EQ(r.error, QStringLiteral("the scripts did not load"));
    EXPECT_FALSE(worker->typesetterLoaded());
    worker.reset();
}

TEST(ScriptWorkerTest, EndingDuringTheWarmStartCutsItShort)
{
    // A bundle that never finishes loading stands for a load still running when the program ends.
    QTemporaryFile bundle;
    ASSERT_TRUE(bundle.open());
    bundle.write("for (;;) {}");
    bundle.flush();
    auto worker = std::make_unique<ScriptWorker>(ScriptWorker::Options{.typesetterPath = bundle.fileName()});
    worker->warmTypesetter();
    ASSERT_TRUE(waitUntil([&] { return worker->typesetterStarted(); }));
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    worker.reset();
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(MathCacheTest, TheTypesetterWarmsUpOnlyOnceTheWindowHasPainted)
{
    ScriptWorker worker;
    // The window's content covers it whole, as the program's does, so the window itself may get no paint.
    QWidget window;
    window.resize(200, 100);
    auto *content = new QWidget(&window);
    content->setAutoFillBackground(true);
    content->setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    warmMathAfterFirstFrame(&window, &worker);
    QTest::qWait(50);
    EXPECT_FALSE(worker.typesetterStarted());
    window.show();
    ASSERT_TRUE(waitUntil([&] { return worker.typesetterStarted(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return worker.typesetterLoaded(); }));
    // Loaded and warm: a formula needs no more than typesetting.
    EXPECT_TRUE(worker.texToSvg(QStringLiteral("\\frac{1}{2}"), true).result().svg.has_value());
}

} // namespace
} // namespace lumaroq
