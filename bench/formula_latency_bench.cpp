// How long a formula waits to be seen: the time from the delta that completes it to the end of the first paint
// that shows it typeset, for the first formula of a fresh process (cold) and for the formulas after it (warm),
// display and inline, in an answer view shown in a window. Each sample of a first formula needs a fresh process,
// so the bench runs itself once per sample and reports medians. Run it under an X server, from a Release build:
//   xvfb-run -a -s "-screen 0 1400x900x24" build-rel/bench/formula_latency_bench [--runs 5]
// Options of the parent: --runs N (processes per case), --gap-ms M (time between the early start and the first
// formula, 1500), --pace-ms P (time between the deltas of the later formulas, 25). One process alone:
//   formula_latency_bench --one display|inline --start none|early [--gap-ms M] [--pace-ms P]
// prints "first <ms> later <ms> <ms> ...". "early" starts the typesetter after the window's first frame and waits
// the gap before the answer streams; "none" leaves it to the first formula.
#include "platform/late_library/late_library.h"
#include "platform/script_engine/script_engine.h"
#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_ai/ui/theme/app_theme.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include <unistd.h>

namespace {

using namespace lumaroq;

const QString kFirst = QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}");
const QStringList kLater = {
    QStringLiteral("\\int_0^1 x^2\\,dx = \\frac{1}{3}"),
    QStringLiteral("\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}"),
    QStringLiteral("e^{i\\pi} + 1 = 0"),
    QStringLiteral("\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1"),
    QStringLiteral("f(x) = \\frac{1}{\\sigma\\sqrt{2\\pi}} e^{-\\frac{(x-\\mu)^2}{2\\sigma^2}}"),
    QStringLiteral("\\nabla \\cdot \\mathbf{E} = \\frac{\\rho}{\\varepsilon_0}"),
    QStringLiteral("\\binom{n}{k} = \\frac{n!}{k!\\,(n-k)!}"),
    QStringLiteral("\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}^{-1} = \\frac{1}{ad - bc}"
                   "\\begin{pmatrix} d & -b \\\\ -c & a \\end{pmatrix}"),
};

// Calls a hook after each paint event has been handled, so that a paint is timed once it is done.
class PaintTimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void(QObject *)> painted;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool paint = event->type() == QEvent::Paint;
        const bool r = QApplication::notify(receiver, event);
        if (paint && painted)
            painted(receiver);
        return r;
    }
};

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void spinFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Answer {
    PaintTimedApplication &app;
    AssistantMarkdownView *view;
    bool display;

    // The source of a formula as the answer writes it, cut before its last delimiter.
    std::pair<QString, QString> split(const QString &tex) const
    {
        if (display)
            return {QStringLiteral("\n\n$$\n") + tex + QStringLiteral("\n"), QStringLiteral("$$\n\nThen ")};
        return {QStringLiteral(" where $") + tex, QStringLiteral("$ holds, and")};
    }

    // Streams the formula's opening delta, then the one that completes it, and gives the time from that delta to
    // the end of the first paint showing the formula typeset (negative when it failed or did not come in 20 s).
    double time(const QString &tex, int paceMs)
    {
        const auto [open, close] = split(tex);
        view->appendText(open);
        spinFor(paceMs);
        const QString key = QStringLiteral("math-") + tex;
        double shown = -1;
        bool failed = false;
        QElapsedTimer timer;
        app.painted = [&](QObject *receiver) {
            if (shown >= 0)
                return;
            const auto item = view->findItem(key);
            if (!item || receiver != item->widget)
                return;
            const auto state = MathCache::shared().formula(tex, display).state;
            if (state == MathCache::State::Ready)
                shown = double(timer.nsecsElapsed()) / 1e6;
            failed = state == MathCache::State::Failed;
        };
        timer.start();
        view->appendText(close);
        while (shown < 0 && !failed && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        app.painted = nullptr;
        return shown;
    }
};

int runOne(int argc, char **argv, bool display, bool early, int gapMs, int paceMs)
{
    PaintTimedApplication app(argc, argv);
    VexarinFonts::registerAll();
    HouseStyle::install(AppTheme::light());
    const MarkdownStyleSheet style =
        MarkdownStyleSheet::of(AppTheme::light(), AppTheme::light().text[VexarinTextTheme::BodyMedium]);
    QScrollArea window;
    window.setWidgetResizable(true);
    window.resize(800, 900);
    auto *view = new AssistantMarkdownView(style, {}, AnswerContext{});
    window.setWidget(view);
    bool framed = false;
    app.painted = [&](QObject *receiver) { framed = framed || receiver == &window; };
    // The typesetter started after the first frame, as the program's start does.
    if (early)
        warmMathAfterFirstFrame(&window);
    window.show();
    while (!framed)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    app.painted = nullptr;
    if (early)
        spinFor(gapMs);
    view->appendText(QStringLiteral("The roots of the quadratic follow from completing the square."));
    spinFor(paceMs);
    Answer answer{app, view, display};
    const double first = answer.time(kFirst, paceMs);
    std::printf("first %.1f later", first);
    spinFor(300);
    // The later formulas as a streamed answer brings them, one after the other at the pace: each completes while
    // the ones before may still be typeset, and each is timed on its own paint.
    std::vector<QElapsedTimer> timers(size_t(kLater.size()));
    std::vector<double> shown(size_t(kLater.size()), -1);
    app.painted = [&](QObject *receiver) {
        for (qsizetype i = 0; i < kLater.size(); ++i) {
            if (shown[size_t(i)] >= 0 || !timers[size_t(i)].isValid())
                continue;
            const auto item = view->findItem(QStringLiteral("math-") + kLater[i]);
            if (!item || receiver != item->widget)
                continue;
            if (MathCache::shared().formula(kLater[i], display).state == MathCache::State::Ready)
                shown[size_t(i)] = double(timers[size_t(i)].nsecsElapsed()) / 1e6;
        }
    };
    for (qsizetype i = 0; i < kLater.size(); ++i) {
        const auto [open, close] = answer.split(kLater[i]);
        view->appendText(open);
        spinFor(paceMs);
        timers[size_t(i)].start();
        view->appendText(close);
        spinFor(paceMs);
    }
    QElapsedTimer wait;
    wait.start();
    while (std::any_of(shown.begin(), shown.end(), [](double s) { return s < 0; }) && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    app.painted = nullptr;
    for (double s : shown)
        std::printf(" %.1f", s);
    std::printf(" rss_mb %.0f\n", residentMb());
    std::fflush(stdout);
    return 0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
}

int runAll(int argc, char **argv, int runs, int gapMs, int paceMs)
{
    QCoreApplication app(argc, argv);
    struct Case {
        QString mode, start;
    };
    const std::vector<Case> cases = {{"display", "none"}, {"inline", "none"}, {"display", "early"}, {"inline", "early"}};
    std::map<int, std::vector<double>> firsts, laters, rssOf;
    for (int run = 0; run < runs; ++run) {
        for (int c = 0; c < int(cases.size()); ++c) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(),
                    {"--one", cases[size_t(c)].mode, "--start", cases[size_t(c)].start, "--gap-ms",
                     QString::number(gapMs), "--pace-ms", QString::number(paceMs)});
            p.waitForFinished(120000);
            const QStringList words = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
            const qsizetype at = words.indexOf(QStringLiteral("later"));
            if (words.value(0) != QStringLiteral("first") || at < 0) {
                std::fprintf(stderr, "run %d of %s/%s gave no figures\n", run, qPrintable(cases[size_t(c)].mode),
                             qPrintable(cases[size_t(c)].start));
                continue;
            }
            firsts[c].push_back(words.value(1).toDouble());
            const qsizetype rss = words.indexOf(QStringLiteral("rss_mb"));
            for (qsizetype i = at + 1; i < (rss < 0 ? words.size() : rss); ++i)
                laters[c].push_back(words.at(i).toDouble());
            if (rss >= 0)
                rssOf[c].push_back(words.value(rss + 1).toDouble());
            std::printf("run %d %s/%s: %s\n", run, qPrintable(cases[size_t(c)].mode),
                        qPrintable(cases[size_t(c)].start), qPrintable(words.join(' ')));
            std::fflush(stdout);
        }
    }
    std::printf("\n%-16s %12s %12s %14s %12s %8s\n", "case", "first_med_ms", "first_max_ms", "later_med_ms",
                "later_max_ms", "rss_mb");
    for (int c = 0; c < int(cases.size()); ++c)
        std::printf("%-16s %12.1f %12.1f %14.1f %12.1f %8.0f\n",
                    qPrintable(cases[size_t(c)].mode + "/" + cases[size_t(c)].start), median(firsts[c]),
                    maxOf(firsts[c]), median(laters[c]), maxOf(laters[c]), median(rssOf[c]));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QString one, start = QStringLiteral("none");
    int runs = 5, gapMs = 1500, paceMs = 25;
    // No runner with a data/ beside it: the script engine's library where the build puts it.
    lumaroq::scriptEngineLibrary().options().path = QStringLiteral(LUMAROQ_SCRIPT_ENGINE_LIBRARY);
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (name == QLatin1String("--one"))
            one = value;
        else if (name == QLatin1String("--start"))
            start = value;
        else if (name == QLatin1String("--runs"))
            runs = value.toInt();
        else if (name == QLatin1String("--gap-ms"))
            gapMs = value.toInt();
        else if (name == QLatin1String("--pace-ms"))
            paceMs = value.toInt();
    }
    if (!one.isEmpty())
        return runOne(argc, argv, one == QLatin1String("display"), start == QLatin1String("early"), gapMs, paceMs);
    return runAll(argc, argv, runs, gapMs, paceMs);
}
