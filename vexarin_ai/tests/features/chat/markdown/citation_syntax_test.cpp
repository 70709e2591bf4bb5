#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"
#include "vexarin_ai/features/chat/markdown/order_sources.h"
#include "vexarin_ai/tests/features/chat/markdown/markdown_tree_text.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

Source source(qint64 n, const char *url)
{
    Source s;
    s.n = n;
    s.title = QStringLiteral("Title %1").arg(n);
    s.url = QString::fromUtf8(url);
    s.site = QStringLiteral("site%1").arg(n);
    return s;
}

std::string answerTree(const std::string &markdown, const QList<Source> &sources)
{
    const MarkdownParser parser(AssistantMarkdown::extensionSetFor(AssistantMarkdown::linkedSources(sources)));
    std::string out;
    const MarkdownDocument doc = parser.parse(markdown);
    for (const auto &b : doc.blocks())
        out.append(out.empty() ? "" : " ").append(test::treeText(*b));
    return out;
}

TEST(CitationSyntaxTest, RecognisesCitationsOfLinkedSources)
{
    const QList<Source> linked1 = {source(1, "https://a.example/"), source(7, "")};
    struct Case { const char *why; const char *markdown; QList<Source> sources; const char *tree; };
    const Case cases[] = {
        {"a linked number", "Fact [1].", linked1,
         "p(\xC2\xAB" "Fact \xC2\xBB cite[ns=1]\xC2\xAB[1]\xC2\xBB \xC2\xAB.\xC2\xBB)"},
        {"followed by a parenthesis it is a link", "[1](https://x.example)", linked1,
         "p(a[href=https://x.example](\xC2\xAB" "1\xC2\xBB))"},
        {"a linked and an unlinked number", "[1, 7]", linked1, "p(cite[ns=1,7]\xC2\xAB[1, 7]\xC2\xBB)"},
        {"only unlinked numbers stay text", "[7]", linked1, "p(\xC2\xAB[7]\xC2\xBB)"},
        {"no linked source: no citation syntax", "[1]", QList<Source>{source(1, "ftp://a")},
         "p(\xC2\xAB[1]\xC2\xBB)"},
        {"two adjacent citations", "[1][1]", linked1,
         "p(cite[ns=1]\xC2\xAB[1]\xC2\xBB cite[ns=1]\xC2\xAB[1]\xC2\xBB)"},
        {"a word label after it makes a reference link, not a citation", "[1][ref]\n\n[ref]: /r", linked1,
         "p(a[href=/r](\xC2\xAB" "1\xC2\xBB))"},
        {"a repeated number is kept once", "[1, 1 ,01]", linked1, "p(cite[ns=1]\xC2\xAB[1, 1 ,01]\xC2\xBB)"},
        {"a definition is taken by the block parser; the citation still comes before the shortcut link",
         "[1]: https://d.example\n\n[1]", linked1, "p(cite[ns=1]\xC2\xAB[1]\xC2\xBB)"},
        {"a colon after the bracket inside a paragraph", "text\n[1]: https://d.example", linked1,
         "p(\xC2\xABtext\n[1]: \xC2\xBB a[href=https://d.example](\xC2\xABhttps://d.example\xC2\xBB))"},
        {"a linked number must be a whole number", "[12] [1a]", linked1, "p(\xC2\xAB[12] [1a]\xC2\xBB)"},
        {"citations are tried before math", "[1] $x$", linked1,
         "p(cite[ns=1]\xC2\xAB[1]\xC2\xBB \xC2\xAB \xC2\xBB math[tex=x,display=0]\xC2\xAB$x$\xC2\xBB)"},
        {"no citation inside code", "`[1]`", linked1, "p(code\xC2\xAB[1]\xC2\xBB)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(answerTree(c.markdown, c.sources), c.tree);
    }
}

TEST(CitationSyntaxTest, LaterSourceWithTheSameNumberWins)
{
    const auto linked = AssistantMarkdown::linkedSources(
        {source(2, "https://first.example/"), source(2, "https://second.example/"), source(3, "mailto:x@y")});
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked.value(2).url, QStringLiteral("https://second.example/"));
}

TEST(OrderSourcesTest, OrdersByFirstCitation)
{
    const QList<Source> three = {source(1, ""), source(2, "https://b/"), source(3, "https://c/")};
    auto numbers = [](const QList<Source> &list) {
        QList<qint64> out;
        for (const auto &s : list)
            out.append(s.n);
        return out;
    };
    struct Case { const char *why; const char *text; QList<qint64> order; };
    const Case cases[] = {
        {"cited 3 then 1", "See [3] and [1, 3].", {3, 1, 2}},
        {"nothing cited keeps the list order", "No citations.", {1, 2, 3}},
        {"code does not count", "```\n[2]\n```\n`[3]` and [1]", {1, 2, 3}},
        {"an unclosed fence hides the rest", "[2] ```[3]", {2, 1, 3}},
        {"links and definitions do not count", "[3](x) [2]: y [1]", {1, 2, 3}},
        {"numbers without a source are skipped", "[9, 2]", {2, 1, 3}},
        {"a number too long for an integer is skipped", "[99999999999999999999999, 3]", {3, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(numbers(orderSources(three, QString::fromUtf8(c.text))), c.order);
    }
}

} // namespace
} // namespace lumaroq
