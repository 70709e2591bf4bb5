#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"
#include "vexarin_ai/tests/features/chat/markdown/markdown_tree_text.h"
#include "vexarin_ai/tests/support/thread_cpu_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace lumaroq {
namespace {

std::string answerTree(const std::string &markdown)
{
    static const MarkdownParser parser(AssistantMarkdown::extensionSet());
    std::string out;
    const MarkdownDocument doc = parser.parse(markdown);
    for (const auto &b : doc.blocks())
        out.append(out.empty() ? "" : " ").append(test::treeText(*b));
    return out;
}

TEST(MathSyntaxTest, RecognisesTheFourForms)
{
    struct Case { const char *why; const char *markdown; const char *tree; };
    const Case cases[] = {
        {"display between double dollars, across lines", "$$\na^2\n$$",
         "p(math[tex=a^2,display=1]\xC2\xAB$$\na^2\n$$\xC2\xBB)"},
        {"display between backslash brackets", "x \\[ \\frac{1}{2} \\] y",
         "p(\xC2\xABx \xC2\xBB math[tex=\\frac{1}{2},display=1]\xC2\xAB\\[ \\frac{1}{2} \\]\xC2\xBB \xC2\xAB y\xC2\xBB)"},
        {"inline between backslash parentheses, across lines, not an escaped parenthesis", "\\(a\nb\\)",
         "p(math[tex=a\nb,display=0]\xC2\xAB\\(a\nb\\)\xC2\xBB)"},
        {"inline between single dollars", "so $e^{i\\pi}+1=0$ holds",
         "p(\xC2\xABso \xC2\xBB math[tex=e^{i\\pi}+1=0,display=0]\xC2\xAB$e^{i\\pi}+1=0$\xC2\xBB \xC2\xAB holds\xC2\xBB)"},
        {"math is tried before emphasis and escapes", "$a_1 * b_1$ and \\(\\*\\)",
         "p(math[tex=a_1 * b_1,display=0]\xC2\xAB$a_1 * b_1$\xC2\xBB \xC2\xAB and \xC2\xBB "
         "math[tex=\\*,display=0]\xC2\xAB\\(\\*\\)\xC2\xBB)"},
        {"two prices are not a formula", "It costs $5 and $10 today.", "p(\xC2\xABIt costs $5 and $10 today.\xC2\xBB)"},
        {"a closing dollar followed by a digit", "$x$5", "p(\xC2\xAB$x$5\xC2\xBB)"},
        {"a dollar and a space never opens", "$ x$", "p(\xC2\xAB$ x$\xC2\xBB)"},
        {"single dollars cannot span lines", "$a\nb$", "p(\xC2\xAB$a\nb$\xC2\xBB)"},
        {"blank display content is text", "$$ $$", "p(\xC2\xAB$$ $$\xC2\xBB)"},
        {"blank parentheses content is parsed as markdown", "\\( \\)", "p(\xC2\xAB( )\xC2\xBB)"},
        {"an unclosed double dollar leaves a single-dollar formula after it", "$$x$",
         "p(\xC2\xAB$\xC2\xBB math[tex=x,display=0]\xC2\xAB$x$\xC2\xBB)"},
        {"dollars in a code span are code", "`$x$` and $y$",
         "p(code\xC2\xAB$x$\xC2\xBB \xC2\xAB and \xC2\xBB math[tex=y,display=0]\xC2\xAB$y$\xC2\xBB)"},
        {"dollars in a code block are code", "```\n$x$\n```", "pre(code\xC2\xAB$x$\n\xC2\xBB)"},
        {"a backtick inside single dollars", "$a`b$", "p(\xC2\xAB$a`b$\xC2\xBB)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(answerTree(c.markdown), c.tree);
    }
}

TEST(MathSyntaxTest, UnclosedOpenersStayLinear)
{
    // Every opener searches for its closer; the searches share their results, so ten times the openers take about
    // ten times as long, where searches of their own would take a hundred times.
    const auto openers = [](int n) {
        std::string text = "$$ ";
        for (int i = 0; i < n; ++i)
            text += "\\[ \\( $a ";
        return text;
    };
    const std::string small = openers(2000), large = openers(20000);
    EXPECT_EQ(answerTree(large).find("math"), std::string::npos);
    // The best of three runs keeps the comparison steady on a busy machine.
    const auto best = [](const std::string &text) {
        double fastest = 1e9;
        for (int run = 0; run < 3; ++run) {
            // This thread's processor time: other processes on a busy machine do not count.
            const double start = test::threadCpuSeconds();
            (void)answerTree(text);
            fastest = std::min(fastest, test::threadCpuSeconds() - start);
        }
        return fastest;
    };
    const double t1 = best(small);
    const double t10 = best(large);
    // A loose bound: the tests also run unoptimised, under sanitizers, on two cores.
    EXPECT_LT(t10, 20.0);
    EXPECT_LT(t10, 50 * t1 + 0.05) << t10 * 1000 << " ms for 10 times the openers of " << t1 * 1000 << " ms";
}

} // namespace
} // namespace lumaroq
