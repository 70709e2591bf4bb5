#include "vexarin_ai/features/chat/markdown/preview_page.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

TEST(PreviewPageTest, PagesByLanguage)
{
    struct Case { const char *why; const char *code; std::optional<QString> language; std::optional<QString> page; };
    const Case cases[] = {
        {"a full HTML page stays as it is", "<!DOCTYPE html><p>x", QStringLiteral("html"),
         QStringLiteral("<!DOCTYPE html><p>x")},
        {"an html element is enough", "<html><body>y", QStringLiteral("HTM"), QStringLiteral("<html><body>y")},
        {"a lower-case doctype without html gets a second one", "<!doctype html><p>z", QStringLiteral("Html"),
         QStringLiteral("<!doctype html><meta charset=\"utf-8\">\n<!doctype html><p>z")},
        {"svg is centred", "<svg/>", QStringLiteral("svg"),
         QStringLiteral("<!doctype html><meta charset=\"utf-8\"><body style=\"margin:0;display:grid;place-items:center;"
                        "min-height:100vh\"><svg/></body>")},
        {"other languages have none", "print(1)", QStringLiteral("python"), std::nullopt},
        {"no language has none", "<html>", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(previewPage(QString::fromUtf8(c.code), c.language), c.page);
    }
}

TEST(PreviewPageTest, MermaidEscapesTheCodeAndLoadsTheProgramsOwnLibrary)
{
    const auto page = previewPage(QStringLiteral("graph TD\n  A-->B & \"C\" <D>"), QStringLiteral("mermaid"));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(*page, QStringLiteral("<!doctype html><meta charset=\"utf-8\"><body style=\"font-family:"
                                    "sans-serif;padding:24px\"><pre class=\"mermaid\">graph TD\n  A--&gt;B "
                                    "&amp; \"C\" &lt;D&gt;</pre><script src=\"vexarin-ai-app://resources/mermaid.min.js\">"
                                    "</script><script>mermaid.initialize({startOnLoad:true});</script></body>"));
    EXPECT_FALSE(page->contains(QLatin1String("https:")));
}

} // namespace
} // namespace lumaroq
