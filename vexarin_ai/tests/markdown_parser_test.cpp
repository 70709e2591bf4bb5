#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_html_renderer.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"
#include "vexarin_ai/tests/markdown_tree_text.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace lumaroq {
namespace {

// A streamed answer touching what makes reuse delicate: definitions after their use, lists turning loose,
// lazy continuation, setext underlines, tables, footnotes, fences and math.
const char *const kStream =
    "# Plan\n\nSee [the guide] and [^n] and $x$.\n\n"
    "- one\n- two\n\n- three\n\n"
    "> quoted\nlazy line\n\n"
    "Title\n=====\n\n"
    "| a | b |\n|---|:-:|\n| 1 | 2 |\n\n"
    "```js\nconst a = 1;\n```\n\n"
    "1. first\n2. second\n   more\n\n"
    "[the guide]: https://example.org/guide \"Guide\"\n\n"
    "Text with **bold** and ~~old~~ www.example.org.\n"
    "para\n# heading interrupts\n"
    "$$\ny = mx\n$$\n\n"
    "[^n]: The note.\n\n    Second paragraph.\n\n"
    "<div>\nraw\n</div>\n\nEnd.";

TEST(MarkdownParserTest, StreamingReusesBlocksAndMatchesAFullParse)
{
    const MarkdownParser parser(AssistantMarkdown::extensionSet());
    const std::string text = kStream;
    MarkdownDocument streamed = parser.parse(std::string_view());
    size_t reused = 0;
    for (size_t n = 1; n <= text.size(); ++n) {
        const std::string_view prefix(text.data(), n);
        streamed = parser.parse(prefix, streamed);
        reused += streamed.reusedBlocks();
        const MarkdownDocument full = parser.parse(prefix);
        ASSERT_EQ(test::treeText(streamed.tree().root()), test::treeText(full.tree().root())) << "after " << n << " bytes:\n" << prefix;
        ASSERT_EQ(streamed.tree(), full.tree()) << "source lines differ after " << n << " bytes";
    }
    EXPECT_GT(reused, text.size() * 3) << "finished blocks are taken over";
    // A text that does not extend the previous one is parsed afresh.
    const MarkdownDocument other = parser.parse(std::string_view("Different\n\ntext"), streamed);
    EXPECT_EQ(other.reusedBlocks(), 0u);
    EXPECT_EQ(other.blocks().size(), 2u);
}

TEST(MarkdownParserTest, DefinitionsAfterTheirUseResolveAsIfGivenFirst)
{
    // Blocks are converted as they close; those that looked up a label defined further down are redone, and
    // with footnotes so is everything after them, so that notes keep their numbers in order of reference.
    struct Case { const char *why; const char *uses; const char *definitions; };
    const Case cases[] = {
        {"links only", "[x] first\n\nplain *text*\n\n> [y] third [x][]\n", "[x]: /one\n[y]: /two \"T\"\n"},
        {"links and footnotes", "[^b] and [x] and [^a].\n\n- Again [^a] and [x][].\n\n[^c]\n",
         "[x]: /u \"T\"\n\n[^a]: A.\n\n[^b]: B.\n\n[^c]: C.\n"},
        {"a footnote label that is a link label first", "[^n] and [^n][]\n", "[^n]: note\n"},
        {"a footnote counted once when an earlier block is redone", "[^a]: A.\n\n[^a] and [x].\n\n[^a] again.\n",
         "[x]: /u\n"},
    };
    const MarkdownParser parser(MarkdownExtensionSet::githubFlavoured());
    // Near, the definitions are read before the uses are converted; far, long after.
    std::string far = "\n";
    for (int i = 0; i < 1200; ++i)
        far += "filler " + std::to_string(i) + "\n\n";
    for (const auto &c : cases) {
        for (const std::string &between : {std::string("\n"), far}) {
            SCOPED_TRACE(std::string(c.why) + (between.size() > 1 ? ", far apart" : ", near"));
            const std::string late = c.uses + between + c.definitions;
            const std::string early = c.definitions + std::string("\n") + c.uses + between;
            EXPECT_EQ(MarkdownHtmlRenderer::render(parser.parse(std::string_view(late))),
                      MarkdownHtmlRenderer::render(parser.parse(std::string_view(early))));
        }
    }
}

TEST(MarkdownParserTest, BlocksCarryTheirSourceLines)
{
    const MarkdownParser parser(MarkdownExtensionSet::githubFlavoured());
    const auto doc = parser.parse(std::string_view("# A\n\npara\ngraph\n\n- x\n- y\n\n```\ncode\n```\n| a |\n| - |\n| b |\n"));
    std::vector<std::pair<int, int>> lines;
    for (const auto &b : doc.blocks())
        lines.emplace_back(b->firstLine(), b->lastLine());
    EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{{0, 0}, {2, 3}, {5, 6}, {8, 10}, {11, 13}}));
    EXPECT_EQ(doc.blocks()[2]->children()[1].firstLine(), 6);
}

TEST(MarkdownParserTest, LineEndingsAndNulCharacters)
{
    const MarkdownParser parser;
    EXPECT_EQ(MarkdownHtmlRenderer::render(parser.parse(std::string_view("a\r\nb\rc\n\r\n# h"))),
              "<p>a\nb\nc</p>\n<h1>h</h1>\n");
    EXPECT_EQ(MarkdownHtmlRenderer::render(parser.parse(std::string_view("a\0b", 3))), "<p>a\xEF\xBF\xBD" "b</p>\n");
    EXPECT_EQ(MarkdownHtmlRenderer::render(parser.parse(QStringLiteral("caf\u00e9 *\u00e9*"))),
              "<p>caf\xC3\xA9 <em>\xC3\xA9</em></p>\n");
}

TEST(MarkdownParserTest, TextsOfFourGibibytesAreRefused)
{
    // Address space only: the parser must refuse the text before it reads any of it.
    const size_t size = size_t(1) << 32;
    void *memory = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    const MarkdownParser parser;
    EXPECT_THROW(parser.parse(std::string_view(static_cast<const char *>(memory), size)), std::length_error);
    munmap(memory, size);
}

double secondsToParse(const MarkdownParser &parser, const std::string &text)
{
    const auto start = std::chrono::steady_clock::now();
    const auto doc = parser.parse(std::string_view(text));
    const std::string html = MarkdownHtmlRenderer::render(doc);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() + 0 * double(html.size());
}

std::string repeat(const std::string &s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(MarkdownParserTest, PathologicalInputsStayLinear)
{
    struct Case { const char *why; std::function<std::string(size_t)> make; };
    const Case cases[] = {
        {"nested brackets", [](size_t n) { return repeat("[", n) + "a" + repeat("]", n); }},
        {"nested images", [](size_t n) { return repeat("![", n) + "a" + repeat("](b)", n); }},
        {"runs of emphasis markers", [](size_t n) { return repeat("*a _b ", n) + repeat("a* b_ ", n); }},
        {"alternating strong and emphasis openers", [](size_t n) { return repeat("**a *", n) + "b"; }},
        {"unclosed links", [](size_t n) { return repeat("[a](<b ", n) + repeat("[a](b \"c ", n); }},
        {"unclosed link labels", [](size_t n) { return repeat("[a][b ", n) + "\n\n[b]: /u"; }},
        {"unmatched backtick runs", [](size_t n) {
             std::string s;
             for (size_t i = 0; i < n; ++i)
                 s += std::string(i % 50 + 1, '`') + "a";
             return s;
         }},
        {"deep block quotes", [](size_t n) { return repeat(">", n) + " a\n" + repeat("> b\n", n); }},
        {"deep lists", [](size_t n) { return repeat("- ", n) + "a\n" + repeat("  - b\n", n / 10); }},
        {"many tildes and dollars", [](size_t n) { return repeat("~a ~~b $c $$d \\(e \\[f ", n); }},
        {"many citations and references", [](size_t n) { return repeat("[1] [1, 2] [x][1] [^1] ", n); }},
        {"entities and escapes", [](size_t n) { return repeat("&amp; &#123; &bogus; \\* \\", n); }},
        {"table with many rows", [](size_t n) { return "| a | b |\n|---|---|\n" + repeat("| `x` | *y* |\n", n); }},
    };
    QList<Source> sources;
    Source s;
    s.n = 1;
    s.url = QStringLiteral("https://example.org/");
    sources.append(s);
    const MarkdownParser parser(AssistantMarkdown::extensionSetFor(AssistantMarkdown::linkedSources(sources)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const std::string small = c.make(3000), large = c.make(30000);
        // The best of three runs keeps the comparison steady on a busy machine, and leaves out the first touch
        // of fresh memory, which on some virtual machines costs more than the parse itself.
        const auto best = [&](const std::string &text) {
            return std::min({secondsToParse(parser, text), secondsToParse(parser, text), secondsToParse(parser, text)});
        };
        const double t1 = best(small);
        const double t10 = best(large);
        std::cout << "[ linear ] " << c.why << ": " << large.size() << " bytes in " << t10 * 1000 << " ms (x"
                  << (t10 / std::max(t1, 1e-6)) << " for 10 times the input)\n";
        // A loose bound: the tests also run unoptimised, under sanitizers, on two cores.
        EXPECT_LT(t10, 20.0);
        // Quadratic work would take a hundred times as long; allocation and caches alone stay well below half that.
        EXPECT_LT(t10, 50 * t1 + 0.05);
    }
}

} // namespace
} // namespace lumaroq
