#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_html_renderer.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"
#include "vexarin_ai/tests/features/chat/markdown/markdown_tree_text.h"
#include "vexarin_ai/tests/support/thread_cpu_time.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// Documents whose streamed parse once differed from a fresh one, and others that test where a parse may start
// again: a line still growing that reads as a table's delimiter row, a header in a paragraph's middle, lazy and
// list continuation, and the rest of what closes a block only by the line after it.
const char *const kTrickyStreams[] = {
    "a\nb\n|-x\n",
    "Intro\n| A | B |\n|---|---|---|\n| 1 | 2 | 3 |\n",
    "a\n    b\n|-\nc\n",
    "| a | b |\n|---|:-:|\n| 1 | 2 |\nrow\n\nafter\n",
    "- one\n- two\n\n- three\n  more\n\n1. a\n2) b\n",
    "Para\n- item\n\nlazy\n- x\n2. y\n\ntext\n",
    "> quoted\nlazy line\n> # h\n    code?\n\n> > deep\n",
    "```js\nconst a = 1;\n```\n~~~\n```\n~~~\n    indented\n\ntext\n",
    "Title\n=====\n\nSub\n---\ntext\n***\n- - -\n",
    "See [^n] and [^m].\n\n[^n]: The note.\n\n    Second.\n[^m]: Other\nlazy\n",
    "[x] and [y][]\n\n[x]: /u \"T\"\n[y]: /v\npara [x]\n",
    "$$\ny = mx\n$$\n\ntext $a$ and \\[b\\]\n$$ x $$\n",
    "<div>\nraw\n</div>\n\n<!-- c\n-->\nEnd.\n",
    "# A\ntext\n## B\n---\n    code\ntext\n",
    "- a\n    b\n|-\n| c |\n",
    "a\r\nb\r\n|-\r\n\r\n- x\r\ny\r\n",
    "[x]: /u\nb\n|-\n[x]\n\nc\n",
    "a\n    b\n|-\n[x]\n\n[x]: /u\n",
    "[x]: /u\n# h [x]\n> q\n***\n",
    "1. a\n\n     code\n2. b\n\n   c\nd\n",
    "[x]: /u\n\n[^n]: note\n\nuse [x] and [^n]\n\nmore [^n] [x][]\n",
};

// A streamed parse equals a fresh parse of the same text, whatever came before: from a fresh parse of every prefix
// to the prefixes a few bytes longer, to the ends of its line and the next and to the whole; and chunk by chunk
// (each document handed on to the next) in chunks of 1, 2, 3, 5, 8 and 13 bytes.
TEST(MarkdownParserTest, StreamedParsesEqualFreshParses)
{
    const MarkdownParser parser(AssistantMarkdown::extensionSet());
    for (const char *document : kTrickyStreams) {
        const std::string text = document;
        SCOPED_TRACE(text);
        std::vector<MarkdownDocument> fresh;
        std::vector<std::string> html;
        for (size_t n = 0; n <= text.size(); ++n) {
            fresh.push_back(parser.parse(std::string_view(text.data(), n)));
            html.push_back(MarkdownHtmlRenderer::render(fresh.back()));
        }
        const auto check = [&](const MarkdownDocument &streamed, size_t from, size_t n, const char *how) {
            ASSERT_EQ(MarkdownHtmlRenderer::render(streamed), html[n])
                << how << std::string_view(text.data(), from) << "\nto " << std::string_view(text.data(), n);
            ASSERT_EQ(streamed.tree(), fresh[n].tree()) << "source lines differ from " << from << " to " << n;
        };
        const auto lineEnd = [&](size_t at) { return std::min(text.find('\n', at), text.size() - 1) + 1; };
        for (size_t i = 0; i < text.size(); ++i) {
            std::vector<size_t> ends{i + 1, i + 2, i + 3, i + 5, i + 8, lineEnd(i), lineEnd(lineEnd(i)), text.size()};
            std::sort(ends.begin(), ends.end());
            ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
            for (const size_t n : ends) {
                if (n <= text.size())
                    check(parser.parse(std::string_view(text.data(), n), fresh[i]), i, n, "from a fresh parse of ");
                if (HasFatalFailure())
                    return;
            }
        }
        for (const size_t chunk : {1, 2, 3, 5, 8, 13}) {
            MarkdownDocument streamed;
            for (size_t n = chunk, from = 0; from < text.size(); from = n, n += chunk) {
                n = std::min(n, text.size());
                streamed = parser.parse(std::string_view(text.data(), n), std::move(streamed));
                check(streamed, from, n, "streamed from ");
                if (HasFatalFailure())
                    return;
            }
            MarkdownDocument appended;
            for (size_t from = 0; from < text.size(); from += chunk) {
                const size_t n = std::min(from + chunk, text.size());
                appended = parser.append(std::string_view(text).substr(from, n - from), std::move(appended));
                check(appended, from, n, "appended to ");
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(MarkdownParserTest, AppendedChunksReadAsTheWholeText)
{
    // Appending goes on from a document of a whole text (its text held in the arena) as from a streamed one, and
    // a NUL in a chunk reads as in a fresh parse.
    const MarkdownParser parser(AssistantMarkdown::extensionSet());
    std::string text = "First *para*.\n\n[x]: /u\n\n- item [x]\n";
    MarkdownDocument doc = parser.parse(std::string_view(text));
    for (const std::string_view chunk : {std::string_view("\nSecond"), std::string_view("a\0b\n\n", 6),
                                         std::string_view("| A |\n|---|\n| 1 |\n"), std::string_view("\n[^n]\n\n[^n]: N.\n")}) {
        text += chunk;
        doc = parser.append(chunk, std::move(doc));
        const MarkdownDocument fresh = parser.parse(std::string_view(text));
        ASSERT_EQ(MarkdownHtmlRenderer::render(doc), MarkdownHtmlRenderer::render(fresh)) << text;
        ASSERT_EQ(doc.tree(), fresh.tree()) << text;
    }
    EXPECT_GT(doc.reusedBlocks(), 0u);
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
        {"a table whose header ended a paragraph", "[x]\n    b\n|-\n[x]\n", "[x]: /u\n"},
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
    const auto doc = parser.parse(std::string_view("# A\n\npara\ngraph\n\n- x\n- y\n\n```\ncode\n```\n| a |\n| - |\n| b |\n"
                                                   "\npara\nheader\n| - |\n"));
    std::vector<std::pair<int, int>> lines;
    for (const auto &b : doc.blocks())
        lines.emplace_back(b->firstLine(), b->lastLine());
    EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{{0, 0}, {2, 3}, {5, 6}, {8, 10}, {11, 13}, {15, 15}, {16, 17}}));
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
    const double start = test::threadCpuSeconds();
    const auto doc = parser.parse(std::string_view(text));
    const std::string html = MarkdownHtmlRenderer::render(doc);
    return test::threadCpuSeconds() - start + 0 * double(html.size());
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
        {"an extended autolink before many closing parentheses", [](size_t n) { return "www.example.com/" + repeat(")", n); }},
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
        // Measured in this thread's processor time, so that other processes on a busy machine do not count; the
        // best of three runs leaves out the first touch of fresh memory, which on some virtual machines costs more
        // than the parse itself.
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
