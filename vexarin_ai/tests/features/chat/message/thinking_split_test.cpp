#include "vexarin_ai/features/chat/message/thinking_split.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

TEST(ThinkingSplitTest, SplitsOnlyALeadingSectionClosedByItsOwnName)
{
    struct Case {
        const char *why;
        const char *text;
        std::optional<const char *> thinking;
        const char *content;
        bool unclosed;
    };
    const Case cases[] = {
        {"no tag", "Just an answer", std::nullopt, "Just an answer", false},
        {"a tag after other text", "Hello <think>x</think> there", std::nullopt, "Hello <think>x</think> there", false},
        {"a line break first, capital letters, a closing tag in another case", "\n<THINKING> plan </Thinking>\n\n Answer  ",
         "plan", "Answer  ", false},
        {"closed by the other name: unclosed", "<think>a</thinking> rest", "a</thinking> rest", "", true},
        {"an empty section", "<think></think>Text", "", "Text", false},
        {"only the opening tag so far", "<think>", "", "", true},
        {"an unclosed section is trimmed", "  <think>  partial ", "partial", "", true},
        {"nothing else inside the brackets", "<think >x</think>", std::nullopt, "<think >x</think>", false},
        {"another name", "<thinker>x</thinker>", std::nullopt, "<thinker>x</thinker>", false},
        {"only one section", "<think>a</think>b<think>c</think>", "a", "b<think>c</think>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const ThinkingSplit split = ThinkingSplit::of(QString::fromUtf8(c.text));
        EXPECT_EQ(split.thinking, c.thinking ? std::optional<QString>(QString::fromUtf8(*c.thinking)) : std::nullopt);
        EXPECT_EQ(split.content.toStdString(), c.content);
        EXPECT_EQ(split.unclosed, c.unclosed);
    }
}

} // namespace
} // namespace lumaroq
