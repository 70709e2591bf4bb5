#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_html_renderer.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"
#include "vexarin_ai/tests/features/chat/markdown/markdown_html_normalizer.h"
#include "vexarin_ai/tests/features/chat/markdown/markdown_tree_text.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

std::string gfmHtml(const std::string &markdown)
{
    static const MarkdownParser parser(MarkdownExtensionSet::githubFlavoured());
    return test::normalizeHtml(MarkdownHtmlRenderer::render(parser.parse(markdown)));
}

struct HtmlCase {
    const char *why;
    const char *markdown;
    const char *html;
};

void expectHtml(const HtmlCase *begin, const HtmlCase *end)
{
    for (const HtmlCase *c = begin; c != end; ++c) {
        SCOPED_TRACE(c->why);
        EXPECT_EQ(gfmHtml(c->markdown), test::normalizeHtml(c->html)) << c->markdown;
    }
}

TEST(MarkdownParserTest, GithubTables)
{
    const HtmlCase cases[] = {
        {"a simple table", "| foo | bar |\n| --- | --- |\n| baz | bim |\n",
         "<table><thead><tr><th>foo</th><th>bar</th></tr></thead><tbody><tr><td>baz</td><td>bim</td></tr></tbody></table>"},
        {"alignment, outer pipes optional", "| abc | defghi |\n:-: | -----------:\nbar | baz\n",
         "<table><thead><tr><th align=\"center\">abc</th><th align=\"right\">defghi</th></tr></thead><tbody><tr>"
         "<td align=\"center\">bar</td><td align=\"right\">baz</td></tr></tbody></table>"},
        {"escaped pipes, also inside code and emphasis", "| f\\|oo  |\n| ------ |\n| b `\\|` az |\n| b **\\|** im |\n",
         "<table><thead><tr><th>f|oo</th></tr></thead><tbody><tr><td>b <code>|</code> az</td></tr><tr>"
         "<td>b <strong>|</strong> im</td></tr></tbody></table>"},
        {"another block ends the table", "| abc | def |\n| --- | --- |\n| bar | baz |\n> bar\n",
         "<table><thead><tr><th>abc</th><th>def</th></tr></thead><tbody><tr><td>bar</td><td>baz</td></tr></tbody>"
         "</table><blockquote><p>bar</p></blockquote>"},
        {"a line without pipes is a row; a blank line ends the table",
         "| abc | def |\n| --- | --- |\n| bar | baz |\nbar\n\nbar\n",
         "<table><thead><tr><th>abc</th><th>def</th></tr></thead><tbody><tr><td>bar</td><td>baz</td></tr><tr>"
         "<td>bar</td><td></td></tr></tbody></table><p>bar</p>"},
        {"header and delimiter row must agree", "| abc | def |\n| --- |\n| bar |\n",
         "<p>| abc | def |\n| --- |\n| bar |</p>"},
        {"short rows are filled, long rows cut", "| abc | def |\n| --- | --- |\n| bar |\n| bar | baz | boo |\n",
         "<table><thead><tr><th>abc</th><th>def</th></tr></thead><tbody><tr><td>bar</td><td></td></tr><tr>"
         "<td>bar</td><td>baz</td></tr></tbody></table>"},
        {"no body rows", "| abc | def |\n| --- | --- |\n",
         "<table><thead><tr><th>abc</th><th>def</th></tr></thead></table>"},
        {"lines above the header stay a paragraph", "intro\n| a |\n| - |\n| b |\n",
         "<p>intro</p><table><thead><tr><th>a</th></tr></thead><tbody><tr><td>b</td></tr></tbody></table>"},
    };
    expectHtml(std::begin(cases), std::end(cases));
}

TEST(MarkdownParserTest, GithubInlineExtensions)
{
    const HtmlCase cases[] = {
        {"one or two tildes", "~~Hi~~ Hello, ~there~ world!\n", "<p><del>Hi</del> Hello, <del>there</del> world!</p>"},
        {"inside words", "un~~wel~~come\n", "<p>un<del>wel</del>come</p>"},
        {"not across paragraphs", "This ~~has a\n\nnew paragraph~~.\n", "<p>This ~~has a</p><p>new paragraph~~.</p>"},
        {"three tildes are text", "This will ~~~not~~~ strike.\n", "<p>This will ~~~not~~~ strike.</p>"},
        {"lengths must agree", "~a~~\n", "<p>~a~~</p>"},
        {"www address", "Visit www.commonmark.org/help for more.\n",
         "<p>Visit <a href=\"http://www.commonmark.org/help\">www.commonmark.org/help</a> for more.</p>"},
        {"trailing full stop left out", "Visit www.commonmark.org.\n\nVisit www.commonmark.org/a.b.\n",
         "<p>Visit <a href=\"http://www.commonmark.org\">www.commonmark.org</a>.</p><p>Visit "
         "<a href=\"http://www.commonmark.org/a.b\">www.commonmark.org/a.b</a>.</p>"},
        {"balanced parentheses kept, extra closing ones left out",
         "www.google.com/search?q=Markup+(business)))\n\n(www.google.com/search?q=Markup+(business))\n",
         "<p><a href=\"http://www.google.com/search?q=Markup+(business)\">www.google.com/search?q=Markup+(business)</a>))</p>"
         "<p>(<a href=\"http://www.google.com/search?q=Markup+(business)\">www.google.com/search?q=Markup+(business)</a>)</p>"},
        {"parentheses inside are kept", "www.google.com/search?q=(business))+ok\n",
         "<p><a href=\"http://www.google.com/search?q=(business))+ok\">www.google.com/search?q=(business))+ok</a></p>"},
        {"entity-like ending left out", "www.google.com/search?q=commonmark&hl;\n",
         "<p><a href=\"http://www.google.com/search?q=commonmark\">www.google.com/search?q=commonmark</a>&amp;hl;</p>"},
        {"a less-than sign ends it", "www.commonmark.org/he<lp\n",
         "<p><a href=\"http://www.commonmark.org/he\">www.commonmark.org/he</a>&lt;lp</p>"},
        {"http and https", "http://commonmark.org\n\n(Visit https://encrypted.google.com/search?q=Markup+(business))\n",
         "<p><a href=\"http://commonmark.org\">http://commonmark.org</a></p><p>(Visit "
         "<a href=\"https://encrypted.google.com/search?q=Markup+(business)\">https://encrypted.google.com/search?q=Markup+(business)</a>)</p>"},
        {"not inside a word", "xhttp://a.b and awww.c.d\n", "<p>xhttp://a.b and awww.c.d</p>"},
        {"e-mail address", "foo@bar.baz\n", "<p><a href=\"mailto:foo@bar.baz\">foo@bar.baz</a></p>"},
        {"plus only before the at sign", "hello@mail+xyz.example isn't valid, but hello+xyz@mail.example is.\n",
         "<p>hello@mail+xyz.example isn't valid, but <a href=\"mailto:hello+xyz@mail.example\">hello+xyz@mail.example</a> is.</p>"},
        {"e-mail endings", "a.b-c_d@a.b\n\na.b-c_d@a.b.\n\na.b-c_d@a.b-\n\na.b-c_d@a.b_\n",
         "<p><a href=\"mailto:a.b-c_d@a.b\">a.b-c_d@a.b</a></p><p><a href=\"mailto:a.b-c_d@a.b\">a.b-c_d@a.b</a>.</p>"
         "<p>a.b-c_d@a.b-</p><p>a.b-c_d@a.b_</p>"},
        {"an underscore inside the local part", "mail x.y_z@ex.org now",
         "<p>mail <a href=\"mailto:x.y_z@ex.org\">x.y_z@ex.org</a> now</p>"},
        {"inline HTML is on in the plain GitHub set", "a <b>bold</b> word\n", "<p>a <b>bold</b> word</p>"},
    };
    expectHtml(std::begin(cases), std::end(cases));
}

TEST(MarkdownParserTest, GithubTaskListsAndFootnotes)
{
    const HtmlCase cases[] = {
        {"open and done items", "- [ ] foo\n- [x] bar\n",
         "<ul><li><input disabled=\"\" type=\"checkbox\"> foo</li><li><input checked=\"\" disabled=\"\" "
         "type=\"checkbox\"> bar</li></ul>"},
        {"nested", "- [x] foo\n  - [ ] bar\n  - [X] baz\n- [ ] bim\n",
         "<ul><li><input checked=\"\" disabled=\"\" type=\"checkbox\"> foo<ul><li><input disabled=\"\" "
         "type=\"checkbox\"> bar</li><li><input checked=\"\" disabled=\"\" type=\"checkbox\"> baz</li></ul></li>"
         "<li><input disabled=\"\" type=\"checkbox\"> bim</li></ul>"},
        {"a box needs text after it", "- [ ]\n- [x]x\n", "<ul><li>[ ]</li><li>[x]x</li></ul>"},
        {"footnotes numbered by first reference, unreferenced ones left out",
         "b[^b] a[^a] b again[^b]\n\n[^a]: Note A.\n[^unused]: Never cited.\n\n[^b]: Note B.\n\n    More B.\n",
         "<p>b<sup class=\"footnote-ref\"><a href=\"#fn-b\" id=\"fnref-b\" data-footnote-ref>1</a></sup> a"
         "<sup class=\"footnote-ref\"><a href=\"#fn-a\" id=\"fnref-a\" data-footnote-ref>2</a></sup> b again"
         "<sup class=\"footnote-ref\"><a href=\"#fn-b\" id=\"fnref-b-2\" data-footnote-ref>1</a></sup></p>"
         "<section class=\"footnotes\" data-footnotes><ol><li id=\"fn-b\"><p>Note B.</p><p>More B. "
         "<a href=\"#fnref-b\" class=\"footnote-backref\" data-footnote-backref data-footnote-backref-idx=\"1\" "
         "aria-label=\"Back to reference 1\">\xE2\x86\xA9</a> <a href=\"#fnref-b-2\" class=\"footnote-backref\" "
         "data-footnote-backref data-footnote-backref-idx=\"1-2\" aria-label=\"Back to reference 1-2\">\xE2\x86\xA9</a>"
         "</p></li><li id=\"fn-a\"><p>Note A. <a href=\"#fnref-a\" class=\"footnote-backref\" data-footnote-backref "
         "data-footnote-backref-idx=\"2\" aria-label=\"Back to reference 2\">\xE2\x86\xA9</a></p></li></ol></section>"},
        {"a reference without definition is text", "see [^nope]\n", "<p>see [^nope]</p>"},
    };
    expectHtml(std::begin(cases), std::end(cases));
}

TEST(MarkdownParserTest, AnswerSetKeepsTagsAsText)
{
    const MarkdownParser parser(AssistantMarkdown::extensionSet());
    const auto doc = parser.parse(std::string_view("A <b>bold</b> pair and <br/>.\n\n~~gone~~ www.a.org [x](ftp://f)"));
    ASSERT_EQ(doc.blocks().size(), 2u);
    EXPECT_EQ(test::treeText(*doc.blocks()[0]), "p(\xC2\xAB" "A <b>bold</b> pair and <br/>.\xC2\xBB)");
    EXPECT_EQ(test::treeText(*doc.blocks()[1]),
              "p(del(\xC2\xABgone\xC2\xBB) \xC2\xAB \xC2\xBB a[href=http://www.a.org](\xC2\xABwww.a.org\xC2\xBB) "
              "\xC2\xAB \xC2\xBB a[href=ftp://f](\xC2\xABx\xC2\xBB))");
}

} // namespace
} // namespace lumaroq
