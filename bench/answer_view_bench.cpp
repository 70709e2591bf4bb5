// Streaming a realistic answer into the answer view, 40 characters at a time, in a window as the chat shows it
// (a scroll area following the tail): the time from each delta to its painted frame, the CPU time per delta (all
// threads, the highlighter's included), the UI thread's own CPU time per delta (what a loaded machine does not
// inflate) and the memory after the last delta; beside it, in the same run, a full parse and rebuild of the whole
// view, measured at every n-th delta only (the label says which). Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" build/bench/answer_view_bench
#include "platform/late_library/late_library.h"
#include "platform/script_engine/script_engine.h"
#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"
#include "vexarin_ai/ui/theme/app_theme.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

using namespace lumaroq;

QString answerOf(int bytes)
{
    const QString section = QStringLiteral(
        "## Part {n}: what the measurements say\n\n"
        "The first thing to notice is that the **throughput** grows with the batch size until the cache is full "
        "[1], after which it drops again; the same holds for the *latency* of a single request [2, 3]. A formula "
        "for the knee is $b^* = \\sqrt{2 c / h}$, where $c$ is the fixed cost and $h$ the holding cost.\n\n"
        "- measure with a warm cache first\n- then with `drop_caches` between runs\n"
        "  - nested: keep the machine otherwise idle\n- [x] record the kernel version\n\n"
        "1. Build the tool.\n2. Run it three times.\n3. Keep the median, see [the guide](https://example.org/{n}).\n\n"
        "| Batch | Median (ms) | p95 (ms) |\n|------:|------------:|---------:|\n| 1 | 0.8 | 1.9 |\n"
        "| 16 | 2.1 | 4.4 |\n| 256 | 19.5 | 31.0 |\n\n"
        "{code}"
        "$$\nT(b) = \\frac{c}{b} + \\frac{h b}{2}\n$$\n\n"
        "> Note: numbers from one machine do not carry over to another; measure where it runs.\n\n"
        "In short, the batch should be chosen near the knee, and re-measured whenever the hardware changes, as the "
        "literature also suggests [1]. The rest of this section repeats the argument in other words so that the "
        "answer reads like a long, realistic one with ordinary prose between the structured parts.\n\n");
    // About five code blocks in 50 KB.
    const QString code = QStringLiteral(
        "```python\ndef knee(c, h):\n    \"\"\"The batch size where cost per item is lowest.\"\"\"\n"
        "    import math\n    return math.sqrt(2 * c / h)\n\nfor c in range(1, 10):\n    print(c, knee(c, 0.5))\n```\n\n");
    QString out;
    for (int n = 0; out.size() < bytes; ++n) {
        out += QString(section)
                   .replace(QStringLiteral("{n}"), QString::number(n))
                   .replace(QStringLiteral("{code}"), n % 6 == 0 ? code : QString());
    }
    out.truncate(bytes);
    return out;
}

QList<Source> sources()
{
    QList<Source> out;
    for (int n = 1; n <= 3; ++n) {
        Source s;
        s.n = n;
        s.url = QStringLiteral("https://source%1.example/").arg(n);
        s.title = QStringLiteral("Source %1").arg(n);
        s.site = QStringLiteral("source%1.example").arg(n);
        out.append(s);
    }
    return out;
}

double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double rssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Figures {
    double median = 0, p95 = 0, max = 0, cpuPerDelta = 0, total = 0, rssGrowth = 0;
    double uiCpuMedian = 0, uiCpuP95 = 0;
    int measured = 0;
};

double at(const std::vector<double> &sorted, double share)
{
    return sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * share))];
}

Figures summarise(std::vector<double> times, std::vector<double> uiCpu, double cpu)
{
    Figures f;
    if (times.empty())
        return f;
    f.measured = int(times.size());
    std::sort(uiCpu.begin(), uiCpu.end());
    f.uiCpuMedian = at(uiCpu, 0.5);
    f.uiCpuP95 = at(uiCpu, 0.95);
    for (double t : times)
        f.total += t;
    std::sort(times.begin(), times.end());
    f.median = at(times, 0.5);
    f.p95 = at(times, 0.95);
    f.max = times.back();
    f.cpuPerDelta = cpu / double(times.size());
    return f;
}

// Streams the answer; with rebuild, every delta gets a fresh view parsed from nothing. every > 1 measures only
// each every-th delta of the rebuild, and the last (a full rebuild of a 50 KB answer at each of its deltas did
// not finish in ten minutes).
Figures stream(const QString &answer, bool rebuild, int every = 1)
{
    const double rss0 = rssMb();
    const MarkdownStyleSheet style = MarkdownStyleSheet::of(AppTheme::light(),
                                                            AppTheme::light().text[VexarinTextTheme::BodyMedium]);
    QScrollArea window;
    window.setWidgetResizable(true);
    window.resize(800, 900);
    window.show();
    auto make = [&] { return new AssistantMarkdownView(style, sources(), AnswerContext{}); };
    window.setWidget(make());
    QApplication::processEvents();
    std::vector<double> times;
    std::vector<double> uiCpu;
    double cpu = 0;
    int delta = 0;
    for (qsizetype end = 40;; end += 40) {
        const bool last = end >= answer.size();
        ++delta;
        if (rebuild && every > 1 && delta % every != 0 && !last)
            continue;
        // The chat hands the view each delta as it arrives; the rebuild parses the whole text so far.
        const QString text = rebuild ? answer.left(std::min(end, answer.size())) : answer.mid(end - 40, 40);
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = processCpuMs();
        const double ui0 = threadCpuMs();
        auto *view = static_cast<AssistantMarkdownView *>(window.widget());
        if (rebuild) {
            window.setWidget(make()); // deletes the old view
            static_cast<AssistantMarkdownView *>(window.widget())->setText(text);
        } else {
            view->appendText(text);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.widget()->layout()->activate();
        window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
        window.viewport()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        uiCpu.push_back(threadCpuMs() - ui0);
        cpu += processCpuMs() - cpu0;
        QApplication::processEvents(); // highlighting and formulas that arrived, as the event loop would
        if (last)
            break;
    }
    Figures f = summarise(times, uiCpu, cpu);
    f.rssGrowth = rssMb() - rss0;
    return f;
}

void report(benchmark::State &state, const Figures &f)
{
    state.counters["median_ms"] = f.median;
    state.counters["p95_ms"] = f.p95;
    state.counters["max_ms"] = f.max;
    state.counters["cpu_ms_per_delta"] = f.cpuPerDelta;
    state.counters["ui_cpu_median_ms"] = f.uiCpuMedian;
    state.counters["ui_cpu_p95_ms"] = f.uiCpuP95;
    state.counters["deltas_measured"] = f.measured;
    state.counters["total_ms"] = f.total;
    state.counters["rss_mb"] = rssMb();
    state.counters["rss_growth_mb"] = f.rssGrowth;
}

// The program's two script engines, started and waited for: in the program the typesetter starts after the
// window's first frame and the highlighter with the first code block, each once per process.
void startScriptEngines()
{
    ScriptWorker &worker = ScriptWorker::shared();
    worker.highlightHtml(QStringLiteral("x = 1"), QStringLiteral("python")).waitForFinished();
    worker.texToSvg(QStringLiteral("x^2"), false).waitForFinished();
}

// Arguments: the answer's size in KB, and whether the script engines run before the memory is first read (so the
// growth is the answer's own) or start with the answer's first code block and formula (the growth holds them too).
void Incremental(benchmark::State &state)
{
    const QString answer = answerOf(int(state.range(0)) * 1024);
    const bool enginesFirst = state.range(1) != 0;
    for (auto _ : state) {
        const double before = rssMb();
        if (enginesFirst)
            startScriptEngines();
        state.counters["engines_mb"] = rssMb() - before;
        report(state, stream(answer, false));
    }
}

void FullRebuild(benchmark::State &state)
{
    const QString answer = answerOf(int(state.range(0)) * 1024);
    const int every = int(state.range(1));
    for (auto _ : state)
        report(state, stream(answer, true, every));
    state.SetLabel(every > 1 ? QStringLiteral("every %1th delta").arg(every).toStdString() : "every delta");
}

// The first case starts the engines within the answer, as a fresh process meets them; the others find them running.
BENCHMARK(Incremental)->Args({50, 0})->Args({50, 1})->Args({500, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
// Every 50th delta at 50 KB, every 500th at 500 KB: about 26 rebuilds each.
BENCHMARK(FullRebuild)->Args({50, 50})->Args({500, 500})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // No runner with a data/ beside it: the script engine's library where the build puts it.
    lumaroq::scriptEngineLibrary().options().path = QStringLiteral(LUMAROQ_SCRIPT_ENGINE_LIBRARY);
    VexarinFonts::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
