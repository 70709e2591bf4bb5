#include "vexarin_ai/features/chat/message/speakable_text.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

TEST(SpeakableTextTest, ReadsTheTextOfEachBlockOnALineOfItsOwn)
{
    struct Case { const char *why; const char *markdown; const char *spoken; };
    const Case cases[] = {
        {"emphasis, links and inline code read as their text",
         "Say **bold**, _soft_, [the site](https://example.org) and `x = 1`.",
         "Say bold, soft, the site and x = 1."},
        {"a bare address is its own text", "See https://example.org/a now", "See https://example.org/a now"},
        {"a heading and its paragraph are two lines", "# Title\n\nBody text", "Title\nBody text"},
        {"a table is read cell by cell", "| A | B |\n|---|---|\n| 1 | 2 |", "A\nB\n1\n2"},
        {"list items and quotes end lines", "- one\n- two\n\n> quoted", "one\ntwo\nquoted"},
        {"code blocks and images are left out whole",
         "Before\n\n```python\nprint(1)\n```\n\n![chart](https://example.org/c.png)\n\nAfter", "Before\nAfter"},
        {"a rule ends a line", "a\n\n---\n\nb", "a\nb"},
        {"a hard break ends a line", "line  \nnext", "line\nnext"},
        {"white space runs become one space", "a   b\u00a0\u00a0c", "a b c"},
        {"HTML characters stay as written", "a & b < c > d", "a & b < c > d"},
        {"only code", "```\ncode\n```", ""},
        {"only an image", "![alt](https://example.org/a.png)", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(speakableText(QString::fromUtf8(c.markdown)).toStdString(), c.spoken);
    }
}

} // namespace
} // namespace lumaroq
