// Throughput of the event-stream parser on a body of answer deltas, beside a baseline that only
// finds the line ends of the same bytes with memchr.
#include "vexarin_ai/api/sse_parser.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

const QByteArray &body()
{
    static const QByteArray data = [] {
        // Deltas as the service writes them: short texts with some non-ASCII, a keep-alive now and
        // then, and the closing events.
        const char *words[] = {"The", " answer", " grows", " word", " by", " word", ",", " naïve", " café", " — ",
                               "\\n", " `code`", " 😀", " and", " math", " $x^2$", "."};
        QByteArray out;
        out.reserve(52 * 1024 * 1024);
        int i = 0;
        out += "event: task\ndata: {\"task_id\":\"t-1\",\"message_id\":\"m-1\"}\n\n";
        while (out.size() < 50 * 1024 * 1024) {
            out += "event: delta\ndata: {\"text\":\"";
            out += words[i % 17];
            out += words[(i * 7) % 17];
            out += "\"}\n\n";
            if (++i % 500 == 0)
                out += ": keep-alive\n\n";
        }
        out += "event: done\ndata: {}\n\n";
        return out;
    }();
    return data;
}

constexpr qsizetype chunk = 4096;

void SseParserThroughput(benchmark::State &state)
{
    const QByteArray &data = body();
    size_t events = 0;
    for (auto _ : state) {
        lumaroq::SseParser parser;
        for (qsizetype i = 0; i < data.size(); i += chunk)
            events += parser.addBytes(QByteArrayView(data).sliced(i, std::min(chunk, data.size() - i))).size();
        events += parser.close().size();
    }
    benchmark::DoNotOptimize(events);
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

void MemchrLineSplitBaseline(benchmark::State &state)
{
    const QByteArray &data = body();
    size_t lines = 0;
    for (auto _ : state) {
        for (qsizetype i = 0; i < data.size(); i += chunk) {
            const char *p = data.constData() + i;
            const char *end = p + std::min(chunk, data.size() - i);
            while (const void *nl = std::memchr(p, '\n', size_t(end - p))) {
                ++lines;
                p = static_cast<const char *>(nl) + 1;
            }
        }
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

} // namespace

BENCHMARK(SseParserThroughput)->Unit(benchmark::kMillisecond);
BENCHMARK(MemchrLineSplitBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
