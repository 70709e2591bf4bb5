// The conversation library with 100 and 10,000 conversations loaded from the in-process stand-in:
// the time from a notification of the list to the painted frame (one view rebuild), from a
// keystroke in the search field to its painted frame, and from a change of the sort to its painted
// frame, each as median, p95 and max over many samples, and the resident memory the loaded list and
// its view take. Run under Xvfb with a Release build:
//   xvfb-run -a -s "-screen 0 1280x900x24" build-release/bench/conversation_list_bench
#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"
#include "platform/secure_storage/in_memory_secure_storage.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"
#include "vexarin_ai/ui/house_style.h"
#include "vexarin_kit/session/vexarin_credential.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace lumaroq;
using Json = nlohmann::ordered_json;

constexpr int kSamples = 60;

double residentMb()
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

struct Backend {
    devservice::DevService service;
    std::shared_ptr<devservice::AssistantStore> store;
    std::unique_ptr<AppServices> services;

    explicit Backend(int conversations)
    {
        store = devservice::installAssistantRoutes(service);
        seed(conversations);
        service.start();
        service.issueAccessToken("bench", std::chrono::hours(1), "bench-token");
        services = std::make_unique<AppServices>(
            nullptr, [] { return std::optional<QString>(QStringLiteral("en")); }, nullptr,
            AppServices::Options {.site = QString::fromStdString(service.baseUrl()),
                                  .storage = std::make_shared<InMemorySecureStorage>(),
                                  .launchUrl = [](const QUrl &) { return true; }});
        (void)services->session().signIn(makeVexarinCredential(
            {QStringLiteral("bench-token"), QStringLiteral("bench"), std::nullopt, std::nullopt}));
    }

    // Titles of a few words (some with accents, some untitled), activity spread over a year and a
    // half, one in a hundred pinned; all on one page.
    void seed(int count)
    {
        static const char *const words[] = {"Garden", "tax", "Müller", "invoice", "Straße", "recipe", "Lisbon", "code",
                                            "review", "Łódź", "plan", "draft", "budget", "Éclair", "notes", "trip"};
        std::mt19937 random(7);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        store->conversations.clear();
        store->conversationPageSize = size_t(count) + 1;
        for (int i = 0; i < count; ++i) {
            std::string title;
            if (random() % 50 != 0) {
                const int n = 2 + int(random() % 5);
                for (int w = 0; w < n; ++w)
                    title += (w ? " " : "") + std::string(words[random() % std::size(words)]);
            }
            const QDateTime at = now.addSecs(-qint64(random() % (550 * 86400)));
            store->conversations.push_back(
                {{"id", 1000 + i}, {"title", title}, {"project_id", nullptr}, {"model", "auto"},
                 {"pinned", random() % 100 == 0}, {"archived", false},
                 {"last_message_at", at.toString(Qt::ISODateWithMs).toStdString()}, {"messages", Json::array()}});
        }
    }
};

struct Figures {
    std::vector<double> samples;

    void add(double ms) { samples.push_back(ms); }
    void report(benchmark::State &state, const std::string &name) const
    {
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) { return sorted.empty() ? 0.0 : sorted[size_t(q * double(sorted.size() - 1))]; };
        state.counters[name + "_median_ms"] = at(0.5);
        state.counters[name + "_p95_ms"] = at(0.95);
        state.counters[name + "_max_ms"] = at(1.0);
    }
};

// The time of one step up to its painted frame: the step, then the list's viewport painted at once.
double timed(QWidget *viewport, const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    viewport->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

void typeKey(QLineEdit *field, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

void BM_ConversationLibrary(benchmark::State &state)
{
    const int count = int(state.range(0));
    Backend backend(count);
    for (auto _ : state) {
        const double before = residentMb();
        ConversationListController list(backend.services->api(), backend.services->store());
        (void)list.refresh();
        if (!spinUntil([&] { return !list.loading() && list.items().size() == count; })) {
            state.SkipWithError("the library did not load");
            return;
        }
        QWidget window;
        window.resize(380, 860);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *view = new ConversationListView(list, {}, [](const QString &) {});
        column->addWidget(view);
        window.show();
        spinUntil([] { return false; }, 300);
        const double after = residentMb();
        QWidget *viewport = view->scrollArea()->viewport();

        // A notification: the selection moves between two rows.
        Figures rebuild;
        const QString a = list.items()[0].id;
        const QString b = list.items()[1].id;
        for (int i = 0; i < kSamples; ++i)
            rebuild.add(timed(viewport, [&] { list.select(i % 2 ? a : b); }));

        // Keystrokes: a letter narrows the list, the backspace widens it again.
        Figures keystroke;
        QLineEdit *field = view->searchField();
        field->setFocus();
        for (int i = 0; i < kSamples; ++i) {
            if (i % 2 == 0)
                keystroke.add(timed(viewport, [&] { typeKey(field, Qt::Key_E, QStringLiteral("e")); }));
            else
                keystroke.add(timed(viewport, [&] { typeKey(field, Qt::Key_Backspace, QString()); }));
        }
        field->clear();

        Figures sort;
        const ConversationSort sorts[] = {ConversationSort::created, ConversationSort::title,
                                          ConversationSort::lastActivity};
        for (int i = 0; i < kSamples / 2; ++i)
            sort.add(timed(viewport, [&] { (void)list.setSort(sorts[i % 3]); }));

        state.SetIterationTime(1e-3);
        rebuild.report(state, "rebuild");
        keystroke.report(state, "keystroke");
        sort.report(state, "sort");
        state.counters["rss_mb"] = after;
        state.counters["rss_growth_mb"] = after - before;
        list.dispose();
    }
}
BENCHMARK(BM_ConversationLibrary)->Arg(100)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    VexarinFonts::registerAll();
    HouseStyle::install(AppTheme::light());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
