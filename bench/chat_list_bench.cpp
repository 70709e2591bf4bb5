// Opening a long conversation in the chat page against the in-process stand-in: the time from the
// conversation's answer to the first painted frame that shows the list's end, the resident memory
// after opening, and the frame times while scrolling to the top, for 1,000, 5,000 and 50,000 messages of
// prose, code and math. Then a streamed answer through the whole body: the time from each change
// of the answer to its painted frame. Run under Xvfb with a Release build:
//   xvfb-run -a -s "-screen 0 1280x900x24" build-release/bench/chat_list_bench
#include "bench/bench_window.h"
#include "devservice/account_routes.h"
#include "devservice/assistant_script.h"
#include "vexarin_ai/features/chat/page/chat_body.h"
#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/chat/page/chat_page.h"
#include "vexarin_ai/features/chat/answer/selectable_text.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QThread>

#include <httplib.h>

namespace {

using namespace lumaroq;
using namespace lumaroq::bench;
using Json = nlohmann::ordered_json;

// Counts the list's painted frames and remembers when the last one was: a paint of the list's
// canvas or of a text on it, as a text that paints itself whole does so without its parents.
// Animations (the progress mark of a running answer) paint on their own and do not count.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *canvas) : m_canvas(canvas) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    QElapsedTimer clock;
    qint64 lastPaint = -1;
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && m_canvas
            && (widget == m_canvas || (dynamic_cast<SelectableText *>(widget) && m_canvas->isAncestorOf(widget)))) {
            ++paints;
            lastPaint = clock.nsecsElapsed();
        }
        return false;
    }

private:
    QPointer<QWidget> m_canvas;
};

Backend chatBackend()
{
    return Backend([](Backend &b) { devservice::installAssistantControlRoute(b.service, b.store); });
}

QString generated(Backend &backend, int count)
{
    httplib::Client client("127.0.0.1", backend.service.port());
    const auto answer = client.Post("/api/dev/assistant/next", Json {{"generate", count}}.dump(), "application/json");
    if (!answer || answer->status != 200)
        return {};
    return QString::fromStdString(Json::parse(answer->body)["data"]["conversation_id"].dump());
}

ChatViewContext viewContext()
{
    ChatViewContext view;
    view.l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    view.answers.strings = view.l10n.strings;
    return view;
}

// A chat page on one conversation, alone in a shown window of a usual size.
ChatPage *chatPage(Backend &backend, const QString &id)
{
    ChatContext chat {backend.services->api()};
    return new ChatPage(chat, viewContext(), id, std::nullopt, std::nullopt);
}

struct ShownPage {
    ChatPage *page;
    ShownWindow shown;
    QWidget &window;

    ShownPage(Backend &backend, const QString &id)
        : page(chatPage(backend, id)), shown(page, QSize(1000, 860)), window(shown.window)
    {
    }
};

void BM_OpenLongConversation(benchmark::State &state)
{
    Backend backend = chatBackend();
    const int count = int(state.range(0));
    const QString id = generated(backend, count);
    for (auto _ : state) {
        const double before = residentMb();
        ShownPage shown(backend, id);
        QWidget &window = shown.window;
        ChatPage *page = shown.page;
        ChatMessageList *list = page->body()->list();
        PaintWatch watch(list->widget());
        watch.clock.start();
        qint64 answered = -1;
        QObject::connect(page->controller(), &ChatController::changed, &window, [&] {
            if (answered < 0 && !page->controller()->messages().isEmpty())
                answered = watch.clock.nsecsElapsed();
        });
        // Reading 50,000 messages takes the stand-in and the client some seconds.
        if (!spinUntil([&] { return answered >= 0 && list->rowCount() == count && list->atEnd() && watch.lastPaint > answered; },
                       300000)) {
            const std::string why = "the conversation did not open: answered " + std::to_string(answered >= 0)
                + ", rows " + std::to_string(list->rowCount()) + ", at end " + std::to_string(list->atEnd())
                + ", painted after " + std::to_string(watch.lastPaint > answered);
            state.SkipWithError(why.c_str());
            return;
        }
        const double firstPaintMs = double(watch.lastPaint - answered) / 1e6;
        spinUntil([] { return false; }, 300);
        const double after = residentMb();

        // Scrolling to the top a wheel step (120 px) at a time, each step painted at once; at most
        // 8,000 steps, which reach the top of 5,000 messages.
        QScrollBar *bar = list->verticalScrollBar();
        std::vector<double> frames;
        QElapsedTimer frame;
        while (bar->value() > 0 && frames.size() < 8000) {
            frame.start();
            bar->setValue(std::max(0, bar->value() - 120));
            QCoreApplication::processEvents();
            // The program's event loop deletes the bubbles scrolled away; processEvents outside a
            // loop does not, and they would pile up under the list.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            list->viewport()->repaint();
            frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) { return sorted.empty() ? 0.0 : sorted[size_t(q * double(sorted.size() - 1))]; };
        double sum = 0;
        for (double f : frames)
            sum += f;

        state.SetIterationTime(firstPaintMs / 1000.0);
        state.counters["first_paint_ms"] = firstPaintMs;
        state.counters["rss_mb"] = after;
        state.counters["rss_growth_mb"] = after - before;
        state.counters["bubbles_made"] = double(list->bubbles().size());
        state.counters["scroll_frames"] = double(frames.size());
        state.counters["frame_mean_ms"] = frames.empty() ? 0 : sum / double(frames.size());
        state.counters["frame_median_ms"] = at(0.5);
        state.counters["frame_p95_ms"] = at(0.95);
        state.counters["frame_max_ms"] = at(1.0);
    }
}
BENCHMARK(BM_OpenLongConversation)->Arg(1000)->Arg(5000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StreamThroughTheBody(benchmark::State &state)
{
    Backend backend = chatBackend();
    {
        std::lock_guard guard(backend.service.stateMutex());
        backend.store->deltaPauseMs = 20;
    }
    const QString id = generated(backend, 40);
    for (auto _ : state) {
        ShownPage shown(backend, id);
        QWidget &window = shown.window;
        ChatPage *page = shown.page;
        ChatMessageList *list = page->body()->list();
        spinUntil([&] { return list->rowCount() == 40; });
        PaintWatch watch(list->widget());
        watch.clock.start();
        std::vector<double> latencies;
        qint64 changedAt = -1;
        qsizetype length = 0;
        QObject::connect(page->controller(), &ChatController::changed, &window, [&] {
            const auto &messages = page->controller()->messages();
            if (!messages.isEmpty() && messages.last().content.size() != length && changedAt < 0) {
                length = messages.last().content.size();
                changedAt = watch.clock.nsecsElapsed();
            }
        });
        page->body()->field()->setPlainText(QStringLiteral("Answer with everything, please"));
        page->body()->send();
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (changedAt >= 0 && watch.lastPaint > changedAt) {
                latencies.push_back(double(watch.lastPaint - changedAt) / 1e6);
                changedAt = -1;
            }
            if (!page->controller()->busy() && total.elapsed() > 500)
                break;
        }
        std::sort(latencies.begin(), latencies.end());
        const auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[size_t(q * double(latencies.size() - 1))]; };
        state.SetIterationTime(double(total.elapsed()) / 1000.0);
        state.counters["frames"] = double(latencies.size());
        state.counters["delta_to_paint_median_ms"] = at(0.5);
        state.counters["delta_to_paint_p95_ms"] = at(0.95);
        state.counters["delta_to_paint_max_ms"] = at(1.0);
        state.counters["rss_mb"] = residentMb();
    }
}
BENCHMARK(BM_StreamThroughTheBody)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
