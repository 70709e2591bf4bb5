// Tab through the home as a keyboard user goes: in the order the screen reads, and always to a control in view.
#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/home/animated_sidebar.h"
#include "vexarin_ai/features/home/sidebar_controller.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"
#include "vexarin_ai/tests/support/home_shell_fixture.h"

#include "vexarin_kit/ui/vexarin_focus_guide.h"

#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace lumaroq::test {
namespace {

QString focusKey()
{
    QWidget *w = QApplication::focusWidget();
    return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
             : QStringLiteral("(nothing)");
}

void press(bool forward)
{
    QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
}

// The keys of the controls Tab (or Shift+Tab) reaches from the focused one round to it again.
std::string round(bool forward)
{
    QStringList stops {focusKey()};
    for (int i = 0; i < 60; ++i) {
        press(forward);
        if (focusKey() == stops.first())
            break;
        stops.append(focusKey());
    }
    return stops.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// Tab goes down the sidebar and on to the chat beside it, each row from its start, and Shift+Tab the same way back; in
// right to left too, where the sidebar and every row start at the right. The sidebar made again when it slides back in
// is still read first.
TEST_F(HomeShellTest, TabGoesThroughTheHomeAsItReadsBothWaysAndRightToLeft)
{
    VexarinFocusGuide guide;
    const QStringList home {
        "sidebar-collapse", "sidebar-new", "projects-toggle", "projects-new", "conversation-search", "conversation-sort",
        "conversation-rows", "conversation-archived", "sidebar-connections", "sidebar-recipes", "sidebar-settings",
        "composer-input", "attach", "voice-mic", "model-picker", "suggestion-group-write", "suggestion-group-code",
        "suggestion-group-files", "suggestion-group-blender", "suggestion-group-products", "suggestion-group-plan"};
    QStringList back = home;
    std::reverse(back.begin() + 1, back.end());
    const Qt::LayoutDirection was = QApplication::layoutDirection();
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        HomeShell &shell = open(QSize(1100, 760), direction == Qt::LeftToRight);
        // The program takes the direction from its language as it starts; here the window turns to it.
        QApplication::setLayoutDirection(direction);
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("projects-new")) && find(QStringLiteral("sidebar-recipes"))
                                           && find<QWidget>(QStringLiteral("sidebar-recipes"))->isVisible(); }));
        settle();
        ASSERT_EQ(find(QStringLiteral("home-sidebar"))->mapTo(app.get(), QPoint()).x() > app->width() / 2,
                  direction == Qt::RightToLeft);
        for (bool again : {false, true}) {
            SCOPED_TRACE(again ? "the sidebar slid out and in again" : "as the home opens");
            if (again) {
                shell.toggleSidebar();
                ASSERT_TRUE(spinUntil([&] { return !shell.animatedSidebar()->animating() && !find(QStringLiteral("home-sidebar")); }));
                shell.toggleSidebar();
                ASSERT_TRUE(spinUntil([&] { return !shell.animatedSidebar()->animating() && find(QStringLiteral("projects-new")); }));
                settle();
            }
            find(QStringLiteral("sidebar-collapse"))->setFocus(Qt::OtherFocusReason);
            EXPECT_EQ(round(true), home.join(QStringLiteral(", ")).toStdString()) << "Tab";
            EXPECT_EQ(round(false), back.join(QStringLiteral(", ")).toStdString()) << "Shift+Tab";
        }
        app.reset();
        settle();
    }
    QApplication::setLayoutDirection(was);
}

// With the side panel open beside the chat, Tab reads it last, after the chat it stands beside, and Shift+Tab from the
// sidebar's first control goes back to it.
TEST_F(HomeShellTest, TheSidePanelIsReadAfterTheChatBesideIt)
{
    VexarinFocusGuide guide;
    HomeShell &home = open(QSize(1400, 760));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("projects-new")) != nullptr; }));
    home.panel().open(QStringLiteral("print(1)"), QStringLiteral("python"), false, QStringLiteral("Code"));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("side-panel")) && find<QWidget>(QStringLiteral("side-panel"))->isVisible(); }));
    settle();
    QWidget *panel = find(QStringLiteral("side-panel"));
    find(QStringLiteral("suggestion-group-plan"))->setFocus(Qt::OtherFocusReason);
    press(true);
    EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget())) << "after the chat: " << focusKey().toStdString();
    QStringList inPanel;
    while (panel->isAncestorOf(QApplication::focusWidget()) && inPanel.size() < 20) {
        inPanel.append(focusKey());
        press(true);
    }
    EXPECT_EQ(focusKey().toStdString(), "sidebar-collapse") << "after the panel: " << inPanel.join(QStringLiteral(", ")).toStdString();
    press(false);
    EXPECT_EQ(focusKey(), inPanel.last()) << "Shift+Tab goes back to the panel's last control";
}

// In a long conversation kept at its end, the first Tab into it from the sidebar and the first Shift+Tab into it from
// the composer land on a control in view, and the conversation stays at its end; going on up, every control the keys
// reach is in view.
TEST_F(HomeShellTest, TheKeysIntoALongConversationLandOnWhatIsInView)
{
    VexarinFocusGuide guide;
    const QString id = conversationOf(60);
    HomeShell &home = open();
    home.openConversation(id);
    ASSERT_TRUE(spinUntil([&] { return home.chat() && home.chat()->messages().size() == 60; }));
    settle();
    auto *list = find<ChatMessageList>(QStringLiteral("message-list"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(spinUntil([&] { return list->laidOut() && list->atEnd(); }));
    const auto inView = [&](QWidget *w) {
        return list->isAncestorOf(w) && list->viewport()->rect().contains(QRect(w->mapTo(list->viewport(), QPoint()), w->size()));
    };

    find(QStringLiteral("sidebar-settings"))->setFocus(Qt::OtherFocusReason);
    press(true);
    EXPECT_TRUE(inView(QApplication::focusWidget())) << focusKey().toStdString();
    EXPECT_TRUE(list->atEnd());

    find(QStringLiteral("composer-input"))->setFocus(Qt::OtherFocusReason);
    press(false);
    EXPECT_TRUE(inView(QApplication::focusWidget())) << focusKey().toStdString();
    EXPECT_TRUE(list->atEnd());

    QStringList reached;
    for (int i = 0; i < 30; ++i) {
        press(false);
        settle();
        QWidget *now = QApplication::focusWidget();
        ASSERT_TRUE(list->isAncestorOf(now)) << "still in the conversation: " << focusKey().toStdString();
        reached.append(focusKey());
        EXPECT_TRUE(inView(now)) << focusKey().toStdString() << " after " << i + 1 << " presses";
    }
    EXPECT_FALSE(list->atEnd()) << "the keys went up the conversation: " << reached.join(QStringLiteral(", ")).toStdString();
}

} // namespace lumaroq::test
