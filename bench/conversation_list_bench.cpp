// The conversation library with 100 and 10,000 conversations loaded from the in-process stand-in:
// the time from a notification of the list to the painted frame (one view rebuild: the selection
// moving, and a row deleted and undone), from a keystroke in the search field to its painted
// frame, and from a change of the sort to its painted frame, each as median, p95 and max over many
// samples, and the resident memory the loaded list and its view take. Run under Xvfb with a Release build:
//   xvfb-run -a -s "-screen 0 1280x900x24" build-release/bench/conversation_list_bench
#include "bench/bench_window.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>

#include <random>

namespace {

using namespace lumaroq;
using namespace lumaroq::bench;
using Json = nlohmann::ordered_json;

constexpr int kSamples = 60;

// Titles of a few words (some with accents, some untitled), activity spread over a year and a
// half, one in a hundred pinned; all on one page.
void seed(devservice::AssistantStore &store, int count)
{
    static const char *const words[] = {"Garden", "tax", "Müller", "invoice", "Straße", "recipe", "Lisbon", "code",
                                        "review", "Łódź", "plan", "draft", "budget", "Éclair", "notes", "trip"};
    std::mt19937 random(7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    store.conversations.clear();
    store.conversationPageSize = size_t(count) + 1;
    for (int i = 0; i < count; ++i) {
        std::string title;
        if (random() % 50 != 0) {
            const int n = 2 + int(random() % 5);
            for (int w = 0; w < n; ++w)
                title += (w ? " " : "") + std::string(words[random() % std::size(words)]);
        }
        const QDateTime at = now.addSecs(-qint64(random() % (550 * 86400)));
        store.conversations.push_back(
            {{"id", 1000 + i}, {"title", title}, {"project_id", nullptr}, {"model", "auto"},
             {"pinned", random() % 100 == 0}, {"archived", false},
             {"last_message_at", at.toString(Qt::ISODateWithMs).toStdString()}, {"messages", Json::array()}});
    }
}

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
    Backend backend([count](Backend &b) { seed(*b.store, count); });
    for (auto _ : state) {
        const double before = residentMb();
        ConversationListController list(backend.services->api(), backend.services->store());
        (void)list.refresh();
        if (!spinUntil([&] { return !list.loading() && list.items().size() == count; })) {
            state.SkipWithError("the library did not load");
            return;
        }
        auto *view = new ConversationListView(list, {}, [](const QString &) {});
        ShownWindow shown(view, QSize(380, 860));
        spinUntil([] { return false; }, 300);
        const double after = residentMb();
        QWidget *viewport = view->scrollArea()->viewport();

        // A notification: the selection moves between two rows.
        Figures rebuild;
        const QString a = list.items()[0].id;
        const QString b = list.items()[1].id;
        for (int i = 0; i < kSamples; ++i)
            rebuild.add(timed(viewport, [&] { list.select(i % 2 ? a : b); }));

        // A notification that changes the list: a row in the middle deleted, then undone.
        Figures change;
        const QString middle = list.items()[count / 2].id;
        PendingDeletePtr pending;
        for (int i = 0; i < kSamples; ++i) {
            if (i % 2 == 0)
                change.add(timed(viewport, [&] { pending = list.softDelete(middle); }));
            else
                change.add(timed(viewport, [&] { list.undoDelete(pending); }));
        }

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
        change.report(state, "change");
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
    return runBenchmarks(argc, argv);
}
