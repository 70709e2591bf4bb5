#include "platform/script_engine/script_engine.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"
#include "vexarin_ai/tests/support/answer_test_support.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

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

TEST(ScriptWorkerTest, WithoutItsEngineEveryRequestFailsAsWithoutItsBundles)
{
    // No engine is what a program gets whose script engine's library is missing: its code shows plain and its
    // formulas as their source, as where the bundles cannot be loaded.
    ScriptWorker noEngine({.engines = [] { return std::unique_ptr<ScriptEngine>(); }});
    ScriptWorker noBundles({.highlighterPath = QStringLiteral(":/no/such/highlighter.js"),
                            .typesetterPath = QStringLiteral(":/no/such/typesetter.js")});
    for (ScriptWorker *worker : {&noEngine, &noBundles}) {
        SCOPED_TRACE(worker == &noEngine ? "no engine" : "no bundles");
        worker->warmTypesetter();
        EXPECT_EQ(worker->highlightHtml(QStringLiteral("x = 1"), QStringLiteral("python")).result(), std::nullopt);
        const auto tex = worker->texToSvg(QStringLiteral("x^2"), false).result();
        EXPECT_FALSE(tex.svg.has_value());
        EXPECT_EQ(tex.error, QStringLiteral("the scripts did not load"));
        EXPECT_EQ(worker->languages().result(), QStringList());
        EXPECT_EQ(worker->evaluate(QStringLiteral("1 + 1")).result(), QStringLiteral("Error: the scripts did not load"));
        EXPECT_TRUE(worker->typesetterStarted());
        EXPECT_FALSE(worker->typesetterLoaded());
    }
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

// The mean difference per channel of two images of one size, from 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * a.width() * a.height());
}

TEST(MathCacheTest, AFormulaPaintedFromItsKeptPictureLooksAsDrawnDirectly)
{
    const QString tex = QStringLiteral("\\frac{a}{b} + \\sqrt{x}");
    auto &cache = MathCache::shared();
    ASSERT_TRUE(waitUntil([&] { return cache.formula(tex, true).state != MathCache::State::Pending; }, 20000));
    const MathCache::Formula formula = cache.formula(tex, true);
    ASSERT_EQ(formula.state, MathCache::State::Ready);
    const QSizeF size = MathCache::sizeAt(formula, 20);
    struct Case {
        const char *why;
        qreal ratio;
        QPointF at;
        qreal scale;
        QColor colour;
    };
    const Case cases[] = {
        {"whole pixels", 1, {3, 4}, 1, Qt::black},
        {"between pixels", 1, {3.3, 4.6}, 1, Qt::black},
        {"another colour at the same place", 1, {3.3, 4.6}, 1, QColor(200, 30, 30)},
        {"a screen of twice the pixels", 2, {3.25, 4.4}, 1, Qt::black},
        {"a scaling painter, as a picture saved larger", 1, {2, 3}, 2.5, Qt::black},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QSize pixels = ((size * c.scale + QSizeF(12, 12)) * c.ratio).toSize();
        QImage cached(pixels, QImage::Format_ARGB32_Premultiplied);
        cached.setDevicePixelRatio(c.ratio);
        cached.fill(Qt::transparent);
        QImage direct = cached;
        const QRectF rect(c.at, size);
        for (int i = 0; i < 2; ++i) { // the second time from the kept picture
            cached.fill(Qt::transparent);
            QPainter p(&cached);
            p.scale(c.scale, c.scale);
            cache.paint(&p, rect, tex, true, c.colour);
        }
        {
            QByteArray svg = formula.svg;
            svg.replace("currentColor", c.colour.name(QColor::HexRgb).toLatin1());
            QSvgRenderer renderer(svg);
            QPainter p(&direct);
            p.scale(c.scale, c.scale);
            renderer.render(&p, rect);
        }
        EXPECT_LT(meanDifference(cached, direct), 0.5);
        // The ink is the colour asked for, not one kept from another paint.
        QColor ink;
        for (int y = 0; y < cached.height() && !ink.isValid(); ++y) {
            for (int x = 0; x < cached.width(); ++x) {
                if (qAlpha(cached.pixel(x, y)) == 255) {
                    ink = QColor::fromRgb(cached.pixel(x, y));
                    break;
                }
            }
        }
        EXPECT_EQ(ink, c.colour);
    }
}

TEST(ScriptWorkerTest, RunsCutShortAnywhereLeaveTheProcessWhole)
{
    // Limits far below what a formula or a long file takes, so that every run is interrupted, each at another point
    // of the bundle's code; the engine once crashed the process at some of those points.
    ScriptWorker worker({.highlightLimit = std::chrono::milliseconds(2), .texLimit = std::chrono::milliseconds(3)});
    QString code;
    for (int i = 0; i < 300; ++i)
        code += QStringLiteral("def step%1(values):\n    return [v * %1 for v in values if v % 3 == 0]  # %1\n").arg(i);
    constexpr int kRuns = 100;
    int formulas = 0;
    int files = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto tex = worker.texToSvg(QStringLiteral("\\begin{pmatrix} a_{%1} & b \\\\ c & \\frac{d}{%1} \\end{pmatrix} "
                                                        "\\sum_{k=1}^{n} \\int_0^\\infty f(x)\\,dx").arg(i), i % 2 == 0)
                             .result();
        formulas += tex.svg || tex.error == u"interrupted";
        const auto html = worker.highlightHtml(code + QString::number(i), QStringLiteral("python")).result();
        // Cut short, the highlighter gives none or the code as it stands.
        files += !html.has_value() || html->contains(QStringLiteral("step%1").arg(299));
    }
    EXPECT_EQ(formulas, kRuns) << "each formula is typeset or cut short";
    EXPECT_EQ(files, kRuns) << "each file is highlighted, or shown plain";
    // Whole afterwards: a run within its limit still succeeds.
    ScriptWorker roomy;
    EXPECT_TRUE(roomy.texToSvg(QStringLiteral("x^2"), false).result().svg.has_value());
}

} // namespace
} // namespace lumaroq
