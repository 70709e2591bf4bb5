// An event stream fed in chunks must give the events it gives when fed whole.
//
// Input: the last byte says how many cuts there are (up to 15), the bytes before it from the end
// where they fall; what is left at the front is the body. Plain text files are bodies too: their
// last bytes just choose the cuts.

#include "vexarin_ai/api/sse_parser.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace lumaroq;

namespace {

struct Outcome {
    std::vector<std::pair<QString, QString>> events;
    bool decodeError = false;
};

void take(std::vector<SseEvent> events, Outcome &out)
{
    for (auto &e : events)
        out.events.emplace_back(std::move(e.type), std::move(e.data));
}

Outcome feed(const std::string &body, const std::vector<size_t> &cuts)
{
    SseParser parser;
    Outcome out;
    try {
        size_t from = 0;
        for (size_t cut : cuts) {
            take(parser.addBytes(QByteArrayView(body.data() + from, qsizetype(cut - from))), out);
            from = cut;
        }
        take(parser.addBytes(QByteArrayView(body.data() + from, qsizetype(body.size() - from))), out);
        take(parser.close(), out);
    } catch (const SseDecodeError &) {
        out.decodeError = true;
    }
    return out;
}

std::string describe(const Outcome &o)
{
    std::string s = o.decodeError ? "decode error\n" : "";
    for (const auto &[type, data] : o.events)
        s += "[" + type.toStdString() + "] " + data.toStdString() + "\n";
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int count = input.ConsumeIntegral<uint8_t>() % 16;
    std::vector<size_t> fractions;
    for (int i = 0; i < count; ++i)
        fractions.push_back(input.ConsumeIntegral<uint16_t>());
    const std::string body = input.ConsumeRemainingBytesAsString();
    std::vector<size_t> cuts;
    for (size_t f : fractions)
        cuts.push_back(f % (body.size() + 1));
    std::sort(cuts.begin(), cuts.end());

    const Outcome whole = feed(body, {});
    const Outcome chunked = feed(body, cuts);
    if (whole.events != chunked.events || whole.decodeError != chunked.decodeError) {
        std::string where;
        for (size_t c : cuts)
            where += std::to_string(c) + " ";
        std::fprintf(stderr, "\nchunked differs; cuts at %s\n--- whole ---\n%s--- chunked ---\n%s", where.c_str(),
                     describe(whole).c_str(), describe(chunked).c_str());
        std::abort();
    }
    return 0;
}
