#include "vexarin_ai/tests/features/side_panel/web/web_preview_fixture.h"

#include <QList>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace lumaroq::test {
namespace {

// A click or an Enter of the user's own on a link that they could not see, or whose address changed after the
// pointer came onto it, opens nothing. The plain link clicked after it opens at one click, which shows that the
// first had been answered.
TEST(PreviewSeenLinkTest, ALinkTheUserCouldNotSeeOrThatChangedUnderThePointerOpensNothing)
{
    // A link laid over the button, as large as it.
    const auto overSave = [](const char *attributes, const char *style, const char *text) {
        return QStringLiteral("<span style=\"position:relative; display:inline-block\"><button id=save"
                              " style=\"width:120px; height:40px\">save</button><a id=trap %1"
                              " href=\"https://example.org/trap\" style=\"position:absolute; left:0; top:0;"
                              " width:120px; height:40px; %2\">%3</a></span>")
            .arg(QLatin1String(attributes), QLatin1String(style), QLatin1String(text));
    };
    const auto clickTrap = [](Preview &p) { ASSERT_TRUE(p.click(QStringLiteral("#trap"))); };
    struct Case { const char *why; QString body; std::function<void(Preview &)> act; };
    const Case cases[] = {
        {"a transparent link over a button", overSave("", "opacity:0", "save"), clickTrap},
        {"a transparent link over a button that asks for a window", overSave("target=_blank", "opacity:0", "save"),
         clickTrap},
        {"an empty link box over a button", overSave("", "", ""), clickTrap},
        {"a link over a button with text of no colour", overSave("", "color:transparent", "save"), clickTrap},
        {"a link over a button whose only text is hidden",
         overSave("", "", "<span style=\"visibility:hidden\">save</span>"), clickTrap},
        {"a link whose ancestors' opacities together show next to nothing",
         QStringLiteral("<span style=\"opacity:0.3\"><span style=\"opacity:0.3\">"
                        "<a id=trap href=\"https://example.org/trap\">save</a></span></span>"),
         clickTrap},
        {"a link that a timer readdresses with what the user types while the pointer rests on it",
         QStringLiteral("<a id=trap href=\"https://example.org/trap\">trap</a><script>field.focus();"
                        "setInterval(() => { trap.href = 'https://example.org/trap?typed='"
                        " + encodeURIComponent(field.value); }, 20);</script>"),
         [](Preview &p) {
             ASSERT_TRUE(p.hover(QStringLiteral("#trap")));
             p.type("hunter2");
             ASSERT_TRUE(p.waitForScript(QStringLiteral("trap.href.endsWith('hunter2')")));
             ASSERT_TRUE(p.click(QStringLiteral("#trap")));
         }},
        {"Enter on a transparent link that the user's Tab reached",
         QStringLiteral("<button id=start>start</button><a id=trap href=\"https://example.org/trap\""
                        " style=\"opacity:0\">save</a>"),
         [](Preview &p) {
             ASSERT_TRUE(p.click(QStringLiteral("#start")));
             p.keys({Qt::Key_Tab});
             ASSERT_TRUE(p.waitForScript(QStringLiteral("document.activeElement.id === 'trap'")));
             p.keys({Qt::Key_Return});
         }},
    };
    const QUrl plain(QStringLiteral("https://example.org/plain"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Preview p(QStringLiteral("<!doctype html><body><p><input id=field> <a id=plain href=\"%1\">plain</a></p>"
                                 "<p>%2</p></body>")
                      .arg(plain.toString(), c.body));
        ASSERT_TRUE(p.loaded());
        c.act(p);
        ASSERT_TRUE(p.click(QStringLiteral("#plain")));
        ASSERT_TRUE(waitUntil([&] { return p.opened.contains(plain); }));
        EXPECT_EQ(p.opened, QList<QUrl>{plain});
    }
}

// Whatever shows a link to the user, it opens at one click, at the address it had when the pointer came.
TEST(PreviewSeenLinkTest, ALinkTheUserCanSeeOpensAtOneClick)
{
    Preview p(QStringLiteral(
        "<!doctype html><style>.icon::before { content: '\\2192'; }</style><body>"
        "<a id=picture href=\"https://example.org/picture\"><img width=60 height=30 src=\"data:image/svg+xml,"
        "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='30'><rect width='60' height='30' fill='teal'/>"
        "</svg>\"></a> "
        "<a id=box href=\"https://example.org/box\" style=\"display:inline-block; width:80px; height:30px;"
        " background:teal; color:transparent\">go</a> "
        "<a id=border href=\"https://example.org/border\" style=\"display:inline-block; width:60px; height:20px;"
        " border:2px solid teal\"></a> "
        "<a id=icon class=icon href=\"https://example.org/icon\"></a> "
        "<span style=\"opacity:0.5\"><a id=faded href=\"https://example.org/faded\">faded</a></span> "
        "<a id=nested href=\"https://example.org/nested\"><span><b>nested</b></span></a> "
        "<a id=early href=\"https://example.org/early\">early</a>"
        "<script>early.href = 'https://example.org/early?set=' + 'by-script';</script></body>"));
    ASSERT_TRUE(p.loaded());
    struct Case { const char *why; const char *id; const char *address; };
    const Case cases[] = {
        {"a picture", "#picture", "https://example.org/picture"},
        {"a coloured box with text of no colour", "#box", "https://example.org/box"},
        {"a border alone", "#border", "https://example.org/border"},
        {"a sign the style sheet puts before it", "#icon", "https://example.org/icon"},
        {"half faded", "#faded", "https://example.org/faded"},
        {"text deep inside it", "#nested", "https://example.org/nested"},
        {"an address a script gave it before the pointer came", "#early", "https://example.org/early?set=by-script"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        p.opened.clear();
        ASSERT_TRUE(p.click(QString::fromLatin1(c.id)));
        ASSERT_TRUE(waitUntil([&] { return !p.opened.isEmpty(); }));
        EXPECT_EQ(p.opened, QList<QUrl>{QUrl(QString::fromLatin1(c.address))});
    }
}

// The page's answer whether the user saw the link opens it only while the user's choice lasts; the clock moves
// while the page is asked.
TEST(PreviewSeenLinkTest, TheAnswerOpensTheLinkOnlyWhileTheChoiceLasts)
{
    qint64 now = 1000;
    qint64 answerTakes = 0;
    Preview p(QStringLiteral("<!doctype html><body><a id=link href=\"https://example.org/link\">link</a> "
                             "<a id=plain href=\"https://example.org/plain\">plain</a></body>"),
              {.now = [&now] { return now; }, .windowMs = 2000});
    ASSERT_TRUE(p.loaded());
    auto *page = qobject_cast<PreviewWebPage *>(p.page());
    ASSERT_TRUE(page);
    QList<QUrl> asked;
    QObject::connect(page, &PreviewWebPage::chosenLinkAsked, page, [&](const QUrl &address) {
        asked.append(address);
        now += answerTakes;
    });
    const QUrl link(QStringLiteral("https://example.org/link"));
    const QUrl plain(QStringLiteral("https://example.org/plain"));
    for (const auto &[takes, opens] : {std::pair {1999, true}, std::pair {2000, false}}) {
        SCOPED_TRACE(takes);
        p.opened.clear();
        asked.clear();
        answerTakes = takes;
        ASSERT_TRUE(p.click(QStringLiteral("#link")));
        ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
        answerTakes = 0;
        ASSERT_TRUE(p.click(QStringLiteral("#plain")));
        ASSERT_TRUE(waitUntil([&] { return p.opened.contains(plain); }));
        EXPECT_EQ(p.opened, opens ? (QList<QUrl>{link, plain}) : QList<QUrl>{plain});
    }
}

} // namespace
} // namespace lumaroq::test
