#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/citation_syntax.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"
#include "vexarin_ai/features/chat/markdown/math_syntax.h"
#include "vexarin_ai/tests/features/chat/markdown/markdown_tree_text.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

TEST(AssistantMarkdownTest, LinkTargetOpensOnlyWebAndMail)
{
    struct Case { const char *why; const char *text; const char *target; };
    const Case cases[] = {
        {"https", "https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"surrounding white space is removed", "  http://example.org  ", "http://example.org"},
        {"the scheme in capitals", "HTTPS://example.org", "https://example.org"},
        {"mailto", "mailto:ada@example.org", "mailto:ada@example.org"},
        {"a mail link keeps its fields but not an attachment",
         "mailto:ada@example.org?subject=Hi&attach=/home/ada/.ssh/id_rsa&body=x",
         "mailto:ada@example.org?subject=Hi&body=x"},
        {"ftp is refused", "ftp://example.org/file", nullptr},
        {"file is refused", "file:///etc/passwd", nullptr},
        {"javascript is refused", "javascript:alert(1)", nullptr},
        {"a relative address has no scheme", "/docs/page", nullptr},
        {"no text", "", nullptr},
        {"white space only", "   ", nullptr},
        {"unparsable", "http://exa mple.org", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto target = AssistantMarkdown::linkTarget(QString::fromUtf8(c.text));
        if (!c.target)
            EXPECT_FALSE(target.has_value()) << target->toString().toStdString();
        else
            EXPECT_EQ(target.value_or(QUrl()).toString(), QString::fromUtf8(c.target));
    }
}

TEST(AssistantMarkdownTest, CodeBlocksFromTheTree)
{
    const MarkdownParser parser(AssistantMarkdown::extensionSet());
    struct Case {
        const char *why;
        const char *markdown;
        const char *code;
        std::optional<QString> language;
    };
    const Case cases[] = {
        {"one trailing line break goes", "```python\nprint(1)\n```", "print(1)", QStringLiteral("python")},
        {"of two trailing line breaks one stays", "```\na\n\n```", "a\n", std::nullopt},
        {"the language as written", "~~~ JavaScript extra words\nx\n~~~", "x", QStringLiteral("JavaScript")},
        {"indented code has no language", "    indented\n", "indented", std::nullopt},
        {"an unclosed fence runs to the end", "```sh\nls\nls -l", "ls\nls -l", QStringLiteral("sh")},
        {"empty code", "```\n```", "", std::nullopt},
        {"inline syntaxes are not applied inside", "```\n$x$ [1] *a*\n```", "$x$ [1] *a*", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto doc = parser.parse(std::string_view(c.markdown));
        ASSERT_EQ(doc.blocks().size(), 1u);
        ASSERT_EQ(doc.blocks()[0]->tag(), "pre");
        const auto block = AssistantMarkdown::codeBlockOf(*doc.blocks()[0]);
        EXPECT_EQ(block.code, QString::fromUtf8(c.code));
        EXPECT_EQ(block.language, c.language);
    }
    MarkdownArena arena;
    MarkdownNode code = MarkdownNode::element("code");
    arena.setAttribute(code, "class", "language-  ");
    code.setText("x\n");
    MarkdownNode blankClass = MarkdownNode::element("pre");
    arena.setChildren(blankClass, std::span<const MarkdownNode>(&code, 1));
    EXPECT_EQ(AssistantMarkdown::codeBlockOf(blankClass), (AssistantMarkdown::CodeBlockText{QStringLiteral("x"), {}}));
}

TEST(AssistantMarkdownTest, ExtensionSets)
{
    const MarkdownExtensionSet &set = AssistantMarkdown::extensionSet();
    EXPECT_EQ(&set, &AssistantMarkdown::extensionSet()) << "made once";
    ASSERT_FALSE(set.inlineSyntaxes.empty());
    EXPECT_NE(dynamic_cast<const MathSyntax *>(set.inlineSyntaxes[0].get()), nullptr) << "math first";
    EXPECT_FALSE(set.has(MarkdownInlineSyntax::Builtin::InlineHtml));
    EXPECT_TRUE(set.has(MarkdownInlineSyntax::Builtin::Strikethrough));
    EXPECT_TRUE(set.has(MarkdownInlineSyntax::Builtin::Autolink));
    EXPECT_EQ(set.blockSyntaxes, MarkdownExtensionSet::githubFlavoured().blockSyntaxes);

    Source linked;
    linked.n = 4;
    linked.url = QStringLiteral("https://example.org/");
    Source unlinked;
    unlinked.n = 5;
    EXPECT_TRUE(AssistantMarkdown::linkedSources({unlinked}).isEmpty());
    const auto withCitations = AssistantMarkdown::extensionSetFor(AssistantMarkdown::linkedSources({linked, unlinked}));
    ASSERT_EQ(withCitations.inlineSyntaxes.size(), set.inlineSyntaxes.size() + 1);
    EXPECT_NE(dynamic_cast<const CitationSyntax *>(withCitations.inlineSyntaxes[0].get()), nullptr);
    EXPECT_EQ(withCitations.inlineSyntaxes[1], set.inlineSyntaxes[0]);
    EXPECT_EQ(withCitations.blockSyntaxes, set.blockSyntaxes);
}

TEST(AssistantMarkdownTest, LinksAndImagesKeepTheirAddresses)
{
    // The views decide with linkTarget what a tap opens; the tree keeps every address as written.
    const MarkdownParser parser(AssistantMarkdown::extensionSet());
    const auto doc = parser.parse(std::string_view(
        "[ftp](ftp://f.example/x) [mail](mailto:a@b.example) ![](https://i.example/p.png) ![alt *t*](ftp://i)"));
    ASSERT_EQ(doc.blocks().size(), 1u);
    EXPECT_EQ(test::treeText(*doc.blocks()[0]),
              "p(a[href=ftp://f.example/x](\xC2\xAB" "ftp\xC2\xBB) \xC2\xAB \xC2\xBB a[href=mailto:a@b.example]"
              "(\xC2\xABmail\xC2\xBB) \xC2\xAB \xC2\xBB img[src=https://i.example/p.png] \xC2\xAB \xC2\xBB "
              "img[src=ftp://i](\xC2\xAB" "alt \xC2\xBB em(\xC2\xABt\xC2\xBB)))");
}

} // namespace
} // namespace lumaroq
