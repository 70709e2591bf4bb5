#include "vexarin_ai/features/side_panel/side_panel_controller.h"
#include "vexarin_ai/features/side_panel/file_extension_for.h"
#include "vexarin_ai/features/side_panel/panel_width.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

TEST(SidePanelControllerTest, OpenChoosesTheTabTheCodeAllows)
{
    struct Case { const char *why; std::optional<QString> language; bool preview; SidePanelTab tab; bool canPreview; };
    const Case cases[] = {
        {"a mermaid diagram asked for its preview shows it", QStringLiteral("mermaid"), true, SidePanelTab::preview, true},
        {"in any letter case", QStringLiteral("HTML"), true, SidePanelTab::preview, true},
        {"without the flag the code shows", QStringLiteral("svg"), false, SidePanelTab::code, true},
        {"python has no preview, whatever the flag", QStringLiteral("python"), true, SidePanelTab::code, false},
        {"nor has code without a language", std::nullopt, true, SidePanelTab::code, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SidePanelController panel;
        QSignalSpy changed(&panel, &SidePanelController::changed);
        panel.open(QStringLiteral("graph TD\n A-->B"), c.language, c.preview, QStringLiteral("title"));
        EXPECT_EQ(changed.count(), 1);
        ASSERT_TRUE(panel.content());
        EXPECT_EQ(panel.content()->language, c.language);
        EXPECT_EQ(panel.content()->title, QStringLiteral("title"));
        EXPECT_EQ(panel.tab(), c.tab);
        EXPECT_EQ(panel.canPreview(), c.canPreview);
        EXPECT_EQ(panel.page().has_value(), c.canPreview);
    }
}

TEST(SidePanelControllerTest, NotifiesOnlyOnChangesButAlwaysOnOpen)
{
    SidePanelController panel;
    QSignalSpy changed(&panel, &SidePanelController::changed);

    panel.close();
    panel.select(SidePanelTab::preview); // nothing to preview
    panel.select(SidePanelTab::code);    // already the tab
    EXPECT_EQ(changed.count(), 0);

    panel.open(QStringLiteral("<p>x</p>"), QStringLiteral("html"), false, QStringLiteral("html"));
    panel.open(QStringLiteral("<p>x</p>"), QStringLiteral("html"), false, QStringLiteral("html"));
    EXPECT_EQ(changed.count(), 2) << "the same code opened again still notifies";

    panel.select(SidePanelTab::preview);
    EXPECT_EQ(panel.tab(), SidePanelTab::preview);
    panel.select(SidePanelTab::preview);
    EXPECT_EQ(changed.count(), 3);

    panel.setFraction(0.6);
    panel.close();
    EXPECT_EQ(changed.count(), 5);
    EXPECT_FALSE(panel.content());
    EXPECT_FALSE(panel.canPreview());
    EXPECT_EQ(panel.tab(), SidePanelTab::preview) << "the tab survives closing";
    EXPECT_DOUBLE_EQ(panel.fraction(), 0.6) << "and so does the fraction";
    panel.close();
    EXPECT_EQ(changed.count(), 5);

    // A preview tab left from before does not hold for code that cannot be previewed.
    panel.open(QStringLiteral("print(1)"), QStringLiteral("python"), false, QStringLiteral("python"));
    EXPECT_EQ(panel.tab(), SidePanelTab::code);

    panel.dispose();
    panel.open(QStringLiteral("x"), std::nullopt, false, QStringLiteral("Code"));
    EXPECT_EQ(changed.count(), 6) << "nothing after disposal";
}

TEST(SidePanelControllerTest, FractionIsClampedAndNotifiesOnlyOnAChange)
{
    struct Case { double set; double stored; int notices; };
    const Case cases[] = {
        {0.95, 0.9, 1}, {0.05, 0.1, 1}, {0.45, 0.45, 0}, {0.3, 0.3, 1}, {-3, 0.1, 1}, {0.9, 0.9, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        SidePanelController panel;
        QSignalSpy changed(&panel, &SidePanelController::changed);
        panel.setFraction(c.set);
        EXPECT_DOUBLE_EQ(panel.fraction(), c.stored);
        EXPECT_EQ(changed.count(), c.notices);
        panel.setFraction(c.set);
        EXPECT_EQ(changed.count(), c.notices) << "setting the stored value again notifies no one";
    }
}

TEST(PanelWidthTest, KeepsRoomOnBothSides)
{
    struct Case { double total; double fraction; double width; };
    const Case cases[] = {
        {1000, 0.45, 450}, {1000, 0.1, 320}, {1000, 0.9, 680}, {640, 0.45, 320}, {640, 0.9, 320},
        {640, 0.1, 320}, {500, 0.45, 320}, {300, 0.45, 300}, {0, 0.45, 0}, {1600, 0.5, 800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.total).arg(c.fraction).toStdString());
        EXPECT_DOUBLE_EQ(panelWidth(c.total, c.fraction), c.width);
    }
    for (double f : {0.1, 0.45, 0.9}) {
        const double w = panelWidth(641, f);
        EXPECT_GE(w, 320);
        EXPECT_LE(w, 321);
    }
}

TEST(FileExtensionForTest, TableNamesAndPlainNames)
{
    struct Case { std::optional<QString> language; const char *extension; };
    const Case cases[] = {
        {std::nullopt, "txt"},
        {QStringLiteral("   "), "txt"},
        {QStringLiteral("plaintext"), "txt"},
        {QStringLiteral("HTML"), "html"},
        {QStringLiteral("htm"), "html"},
        {QStringLiteral(" Python "), "py"},
        {QStringLiteral("C++"), "cpp"},
        {QStringLiteral("c#"), "cs"},
        {QStringLiteral("CSharp"), "cs"},
        {QStringLiteral("zsh"), "sh"},
        {QStringLiteral("yml"), "yaml"},
        {QStringLiteral("mermaid"), "mmd"},
        {QStringLiteral("Lua"), "lua"},
        {QStringLiteral("abcdefgh"), "abcdefgh"},
        {QStringLiteral("abcdefghi"), "txt"},
        {QStringLiteral("objective-c"), "txt"},
        {QStringLiteral("f#"), "txt"},
        {QStringLiteral("élan"), "txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(fileExtensionFor(c.language), QString::fromLatin1(c.extension));
    }
}

} // namespace
} // namespace lumaroq
