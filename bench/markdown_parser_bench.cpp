// Parsing throughput on a 5 MB document of mixed answer markdown: ours (with the answer set and with the plain
// GitHub set) beside md4c (a push parser, here with callbacks that do nothing) and cmark-gfm (a tree builder),
// both in their GitHub dialects. Also the streamed case: the same answer growing chunk by chunk.
#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <md4c.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

const std::string &document()
{
    static const std::string text = [] {
        const char *sample =
            "## Section {n}\n\n"
            "The *quick* brown **fox** jumps over the `lazy` dog, see [the docs](https://example.org/docs/{n}) "
            "and www.example.com/page{n}. Prices $5 and $10; a formula $e^{i\\pi}+1=0$ and \\(a_{n}\\).\n"
            "A second line with _emphasis_, ~~old~~ text, a footnote-free [reference][ref] and an "
            "escaped \\*star\\* &amp; an entity &copy; [1].\n\n"
            "- first item with **bold** text\n- second item\n  - nested `code` item\n- [x] done task\n\n"
            "1. one\n2. two\n3. three with a [link](http://a.example/{n} \"title\")\n\n"
            "> A quote that goes on\n> over two lines with *style*.\n\n"
            "```python\ndef f(x):\n    return x * 2  # [1] $not math$\n```\n\n"
            "| Name | Value | Note |\n|:-----|------:|:----:|\n| a{n} | 1 | *x* |\n| b | 2 | `y` |\n\n"
            "$$\n\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}\n$$\n\n"
            "Plain paragraph text that runs for a while without any markup at all, as long answers often do, "
            "with words and more words and numbers 12345 and punctuation.\n\n"
            "[ref]: https://example.org/ref\n\n";
        std::string out;
        out.reserve(5 * 1024 * 1024 + 4096);
        for (int n = 0; out.size() < 5 * 1024 * 1024; ++n) {
            std::string piece = sample;
            const std::string number = std::to_string(n);
            for (size_t p = piece.find("{n}"); p != std::string::npos; p = piece.find("{n}", p))
                piece.replace(p, 3, number);
            out += piece;
        }
        return out;
    }();
    return text;
}

void parseOurs(benchmark::State &state, const lumaroq::MarkdownExtensionSet &set)
{
    const lumaroq::MarkdownParser parser(set);
    const std::string &text = document();
    for (auto _ : state) {
        auto doc = parser.parse(std::string_view(text));
        benchmark::DoNotOptimize(doc.blocks().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void OursAnswerSet(benchmark::State &state) { parseOurs(state, lumaroq::AssistantMarkdown::extensionSet()); }
void OursGithubSet(benchmark::State &state) { parseOurs(state, lumaroq::MarkdownExtensionSet::githubFlavoured()); }

int md4cBlock(MD_BLOCKTYPE, void *, void *userdata) { ++*static_cast<long *>(userdata); return 0; }
int md4cSpan(MD_SPANTYPE, void *, void *userdata) { ++*static_cast<long *>(userdata); return 0; }
int md4cText(MD_TEXTTYPE, const MD_CHAR *, MD_SIZE, void *userdata) { ++*static_cast<long *>(userdata); return 0; }

void Md4c(benchmark::State &state)
{
    const std::string &text = document();
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = md4cBlock;
    parser.leave_block = md4cBlock;
    parser.enter_span = md4cSpan;
    parser.leave_span = md4cSpan;
    parser.text = md4cText;
    for (auto _ : state) {
        long events = 0;
        md_parse(text.data(), MD_SIZE(text.size()), &parser, &events);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void CmarkGfm(benchmark::State &state)
{
    cmark_gfm_core_extensions_ensure_registered();
    const std::string &text = document();
    for (auto _ : state) {
        cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        for (const char *name : {"table", "strikethrough", "autolink", "tasklist"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, text.data(), text.size());
        cmark_node *doc = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(doc);
        cmark_node_free(doc);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// An answer of 64 KB streamed in 64-byte chunks, parsed after every chunk: with reuse of the finished blocks
// against parsing every prefix afresh. Bytes counted are the final text's, once per whole stream.
void streamed(benchmark::State &state, bool reuse)
{
    const std::string text = document().substr(0, 64 * 1024);
    const lumaroq::MarkdownParser parser(lumaroq::AssistantMarkdown::extensionSet());
    for (auto _ : state) {
        lumaroq::MarkdownDocument doc;
        for (size_t n = 64; n <= text.size(); n += 64)
            doc = reuse ? parser.parse(std::string_view(text.data(), n), std::move(doc)) : parser.parse(std::string_view(text.data(), n));
        benchmark::DoNotOptimize(doc.blocks().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void StreamedWithReuse(benchmark::State &state) { streamed(state, true); }
void StreamedEveryPrefixAfresh(benchmark::State &state) { streamed(state, false); }

// An answer of many short paragraphs (the argument is its size in KB) streamed in 64-byte chunks, each document
// handed on to the next. Appended, the work per chunk does not grow with the finished blocks: 150 KB cost some 10
// times what 15 KB cost. Handed the whole text each time, the check that it extends the last (one compare of the
// text) grows with it.
std::string shortParagraphs(size_t kilobytes)
{
    std::string text;
    for (int n = 0; text.size() < kilobytes * 1024; ++n)
        text += "Paragraph " + std::to_string(n) + " is short.\n\n";
    return text;
}

void StreamedShortParagraphs(benchmark::State &state)
{
    const std::string text = shortParagraphs(size_t(state.range(0)));
    const lumaroq::MarkdownParser parser(lumaroq::AssistantMarkdown::extensionSet());
    for (auto _ : state) {
        lumaroq::MarkdownDocument doc;
        for (size_t n = 0; n < text.size(); n += 64)
            doc = parser.append(std::string_view(text).substr(n, 64), std::move(doc));
        benchmark::DoNotOptimize(doc.blocks().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void StreamedShortParagraphsWholeText(benchmark::State &state)
{
    const std::string text = shortParagraphs(size_t(state.range(0)));
    const lumaroq::MarkdownParser parser(lumaroq::AssistantMarkdown::extensionSet());
    for (auto _ : state) {
        lumaroq::MarkdownDocument doc;
        for (size_t n = 64; n < text.size() + 64; n += 64)
            doc = parser.parse(std::string_view(text.data(), std::min(n, text.size())), std::move(doc));
        benchmark::DoNotOptimize(doc.blocks().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(OursAnswerSet)->Unit(benchmark::kMillisecond);
BENCHMARK(OursGithubSet)->Unit(benchmark::kMillisecond);
BENCHMARK(Md4c)->Unit(benchmark::kMillisecond);
BENCHMARK(CmarkGfm)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedWithReuse)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedEveryPrefixAfresh)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedShortParagraphs)->Arg(15)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedShortParagraphsWholeText)->Arg(15)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
