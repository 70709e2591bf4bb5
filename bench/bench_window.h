#pragma once

// What the window benchmarks share: the in-process stand-in with a signed-in client over it, a
// shown window of a usual size holding the widget under test, the figures of many samples and the
// program's start (application, fonts, house style). Run them under Xvfb with a Release build.

#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"
#include "platform/secure_storage/in_memory_secure_storage.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/session/vexarin_credential.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumaroq::bench {

inline double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

template<typename Predicate>
bool spinUntil(Predicate done, int limitMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The stand-in with the assistant's routes, started after prepare() has laid out its store, and
// the program's services signed in to it with a token it issued.
struct Backend {
    devservice::DevService service;
    std::shared_ptr<devservice::AssistantStore> store;
    std::unique_ptr<AppServices> services;

    explicit Backend(const std::function<void(Backend &)> &prepare = {})
    {
        store = devservice::installAssistantRoutes(service);
        if (prepare)
            prepare(*this);
        service.start();
        service.issueAccessToken("bench", std::chrono::hours(1), "bench-token");
        services = std::make_unique<AppServices>(
            nullptr, [] { return std::optional<QString>(QStringLiteral("en")); }, nullptr,
            AppServices::Options {.site = QString::fromStdString(service.baseUrl()),
                                  .storage = std::make_shared<InMemorySecureStorage>(),
                                  .launchUrl = [](QUrl) -> QCoro::Task<bool> { co_return true; }});
        (void)services->session().signIn(makeVexarinCredential(
            {QStringLiteral("bench-token"), QStringLiteral("bench"), std::nullopt, std::nullopt}));
    }
};

// A top-level window of the given size whose only content fills it; shown at once.
struct ShownWindow {
    QWidget window;

    ShownWindow(QWidget *content, QSize size)
    {
        window.resize(size);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        window.show();
    }
};

// Samples in milliseconds, reported as median, p95 and max under a name.
struct Figures {
    std::vector<double> samples;

    void add(double ms) { samples.push_back(ms); }
    double at(double q) const
    {
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[size_t(q * double(sorted.size() - 1))];
    }
    void report(benchmark::State &state, const std::string &name) const
    {
        state.counters[name + "_median_ms"] = at(0.5);
        state.counters[name + "_p95_ms"] = at(0.95);
        state.counters[name + "_max_ms"] = at(1.0);
    }
};

// The benchmarks' main: an application in the house's light look with the house fonts.
inline int runBenchmarks(int argc, char **argv)
{
    QApplication app(argc, argv);
    VexarinFonts::registerAll();
    HouseStyle::install(AppTheme::light());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace lumaroq::bench
