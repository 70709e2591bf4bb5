#include "vexarin_ai/features/side_panel/preview_link_gate.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumaroq {
namespace {

const QUrl kLink(QStringLiteral("https://example.org/docs"));
const QUrl kOther(QStringLiteral("https://example.org/other?q=hunter2"));

// A gate on a clock that the test moves.
struct Gate {
    qint64 now = 1000;
    PreviewLinkGate gate {{.now = [this] { return now; }, .windowMs = 2000}};

    void hover(const QUrl &link)
    {
        gate.pointerMoved();
        gate.linkReported(link.toString());
    }
    void click(Qt::MouseButton button = Qt::LeftButton)
    {
        gate.buttonPressed(button);
        gate.buttonReleased(button);
    }
    void key(int key) { gate.keyPressed(key); }
};

TEST(PreviewLinkGateTest, APrimaryClickLetsOutTheLinkUnderThePointerOnce)
{
    Gate g;
    g.hover(kLink);
    EXPECT_FALSE(g.gate.take(kLink)) << "hovering alone chooses nothing";
    g.click();
    EXPECT_FALSE(g.gate.take(kOther)) << "only the link's own address";
    EXPECT_TRUE(g.gate.take(kLink)) << "a refused address used nothing up";
    EXPECT_FALSE(g.gate.take(kLink)) << "one address for one click";

    g.click();
    EXPECT_TRUE(g.gate.take(kLink)) << "the next click on the link";

    // What the engine reports as text is the same address as the one it navigates to, encoded parts included.
    const QUrl encoded(QStringLiteral("https://example.org/a%20b/%C3%A9?q=x%26y&r=%2F#part"));
    g.hover(encoded);
    g.click();
    EXPECT_TRUE(g.gate.take(encoded));
}

TEST(PreviewLinkGateTest, TheLinkIsTheOneUnderThePointerWhenTheButtonWentDown)
{
    struct Case { const char *why; std::function<void(Gate &)> steps; QUrl letOut; };
    const Case cases[] = {
        {"the pointer left the link before the press",
         [](Gate &g) { g.hover(kLink); g.hover(QUrl()); g.click(); }, QUrl()},
        {"a link that came under the pointer while the button was down",
         [](Gate &g) {
             g.hover(QUrl());
             g.gate.buttonPressed(Qt::LeftButton);
             g.gate.linkReported(kOther.toString());
             g.gate.buttonReleased(Qt::LeftButton);
         }, QUrl()},
        {"pressed on the link and released elsewhere, it stays the pressed link",
         [](Gate &g) {
             g.hover(kLink);
             g.gate.buttonPressed(Qt::LeftButton);
             g.hover(kOther);
             g.gate.buttonReleased(Qt::LeftButton);
         }, kLink},
        {"a new click replaces the one before",
         [](Gate &g) { g.hover(kLink); g.click(); g.hover(kOther); g.click(); }, kOther},
        {"a click on plain text after a click on the link",
         [](Gate &g) { g.hover(kLink); g.click(); g.gate.take(kLink); g.hover(QUrl()); g.click(); }, QUrl()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Gate g;
        c.steps(g);
        EXPECT_EQ(g.gate.take(kLink).has_value(), c.letOut == kLink);
        EXPECT_EQ(g.gate.take(kOther).has_value(), c.letOut == kOther);
    }
}

TEST(PreviewLinkGateTest, OtherButtonsAndTypingChooseNothing)
{
    struct Case { const char *why; std::function<void(Gate &)> steps; };
    const Case cases[] = {
        {"the secondary button", [](Gate &g) { g.hover(kLink); g.click(Qt::RightButton); }},
        {"the middle button", [](Gate &g) { g.hover(kLink); g.click(Qt::MiddleButton); }},
        {"the primary button pressed, then the secondary released",
         [](Gate &g) {
             g.hover(kLink);
             g.gate.buttonPressed(Qt::LeftButton);
             g.gate.buttonPressed(Qt::RightButton);
             g.gate.buttonReleased(Qt::RightButton);
             g.gate.buttonReleased(Qt::LeftButton);
         }},
        {"a release without a press", [](Gate &g) { g.hover(kLink); g.gate.buttonReleased(Qt::LeftButton); }},
        {"Space, Enter and Return with the pointer on a link",
         [](Gate &g) {
             g.hover(kLink);
             for (int key : {int(Qt::Key_Space), int(Qt::Key_Enter), int(Qt::Key_Return)})
                 g.key(key);
         }},
        {"a word and Enter in a field the page focused, the link's report coming with the typing",
         [](Gate &g) {
             for (int key : {int(Qt::Key_H), int(Qt::Key_I), int(Qt::Key_Space)}) {
                 g.key(key);
                 g.gate.linkReported(kLink.toString());
             }
             g.key(Qt::Key_Return);
         }},
        {"Tab to a field, then Enter", [](Gate &g) { g.key(Qt::Key_Tab); g.gate.linkReported({}); g.key(Qt::Key_Return); }},
        {"Tab to the link, typing, then Enter",
         [](Gate &g) { g.key(Qt::Key_Tab); g.gate.linkReported(kLink.toString()); g.key(Qt::Key_A); g.key(Qt::Key_Return); }},
        {"Tab to the link, a click elsewhere, then Enter",
         [](Gate &g) {
             g.key(Qt::Key_Tab);
             g.gate.linkReported(kLink.toString());
             g.hover(QUrl());
             g.click();
             g.key(Qt::Key_Return);
         }},
        {"Tab, then the pointer moved before the engine reported the link",
         [](Gate &g) { g.key(Qt::Key_Tab); g.gate.pointerMoved(); g.gate.linkReported(kLink.toString()); g.key(Qt::Key_Return); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Gate g;
        c.steps(g);
        EXPECT_FALSE(g.gate.take(kLink));
    }
}

TEST(PreviewLinkGateTest, EnterLetsOutTheLinkTheUsersTabFocused)
{
    Gate g;
    g.key(Qt::Key_Shift);
    g.key(Qt::Key_Backtab);
    g.gate.linkReported(kLink.toString());
    EXPECT_FALSE(g.gate.take(kLink)) << "focusing chooses nothing";
    g.key(Qt::Key_Return);
    EXPECT_FALSE(g.gate.take(kOther));
    EXPECT_TRUE(g.gate.take(kLink));
    EXPECT_FALSE(g.gate.take(kLink));
    g.key(Qt::Key_Enter);
    EXPECT_TRUE(g.gate.take(kLink)) << "the focus is still on the link";

    // The page rewrites the focused link and focuses it again: that report is not the user's Tab.
    g.gate.linkReported(kOther.toString());
    g.key(Qt::Key_Return);
    EXPECT_FALSE(g.gate.take(kOther));

    // An Enter quicker than the engine's report of the Tab's link.
    Gate quick;
    quick.key(Qt::Key_Tab);
    quick.key(Qt::Key_Return);
    quick.now += 300;
    quick.gate.linkReported(kLink.toString());
    EXPECT_TRUE(quick.gate.take(kLink));

    Gate late;
    late.key(Qt::Key_Tab);
    late.key(Qt::Key_Return);
    late.now += 2000;
    late.gate.linkReported(kLink.toString());
    EXPECT_FALSE(late.gate.take(kLink)) << "a report long after the Enter is only the focus";
}

TEST(PreviewLinkGateTest, AChoiceLastsTwoSeconds)
{
    for (const auto &[elapsed, letOut] : {std::pair {1999, true}, std::pair {2000, false}}) {
        SCOPED_TRACE(elapsed);
        Gate g;
        g.hover(kLink);
        g.gate.buttonPressed(Qt::LeftButton);
        g.now += 5000; // a long press: the time runs from the release
        g.gate.buttonReleased(Qt::LeftButton);
        g.now += elapsed;
        EXPECT_EQ(g.gate.take(kLink).has_value(), letOut);
    }
}

// The page is asked, after the gate, whether the user could see the link: pressed under the pointer or focused
// by the Tab, and only while the choice lasts.
TEST(PreviewLinkGateTest, AChoiceSaysHowTheLinkWasChosenAndLastsItsWindow)
{
    using By = PreviewLinkChoice::By;
    struct Case { const char *why; std::function<void(Gate &)> steps; By by; };
    const Case cases[] = {
        {"a primary click", [](Gate &g) { g.hover(kLink); g.click(); }, By::pointer},
        {"Enter after the Tab's report",
         [](Gate &g) { g.key(Qt::Key_Tab); g.gate.linkReported(kLink.toString()); g.key(Qt::Key_Return); }, By::keyboard},
        {"Enter before the Tab's report",
         [](Gate &g) { g.key(Qt::Key_Tab); g.key(Qt::Key_Return); g.gate.linkReported(kLink.toString()); }, By::keyboard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Gate g;
        c.steps(g);
        g.now += 500;
        const auto choice = g.gate.take(kLink);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->by, c.by);
        g.now += 1499;
        EXPECT_TRUE(g.gate.lasts(*choice)) << "1999 ms after the choice";
        g.now += 1;
        EXPECT_FALSE(g.gate.lasts(*choice)) << "2000 ms after the choice, the taking at 500 ms notwithstanding";
    }
}

} // namespace
} // namespace lumaroq
