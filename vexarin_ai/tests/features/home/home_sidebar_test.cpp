#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"
#include "vexarin_ai/features/home/animated_sidebar.h"
#include "vexarin_ai/features/home/account_summary_slot.h"
#include "vexarin_ai/features/home/compact_balance.h"
#include "vexarin_ai/features/home/home_sidebar.h"
#include "vexarin_ai/features/home/narrow_home.h"
#include "vexarin_ai/features/home/search_focus.h"
#include "vexarin_ai/features/home/sidebar_controller.h"
#include "vexarin_ai/tests/support/home_shell_fixture.h"

#include "vexarin_ai/features/projects/projects_section.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/format_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace lumaroq::test {
namespace {

TEST(SidebarControllerTest, ExpandNotifiesOnlyACollapsedSidebarAndToggleAlways)
{
    SidebarController sidebar;
    QSignalSpy changed(&sidebar, &SidebarController::changed);
    sidebar.expand();
    EXPECT_EQ(changed.count(), 0) << "already expanded";
    sidebar.toggle();
    EXPECT_TRUE(sidebar.collapsed());
    sidebar.toggle();
    EXPECT_FALSE(sidebar.collapsed());
    EXPECT_EQ(changed.count(), 2);
    sidebar.toggle();
    sidebar.expand();
    EXPECT_FALSE(sidebar.collapsed());
    EXPECT_EQ(changed.count(), 4);
}

using HomeSidebarTest = HomeShellTest;

// The footer's and app bar's buttons that are shown.
int shownButtons(QWidget *bar)
{
    int shown = 0;
    for (auto *button : bar->findChildren<QAbstractButton *>())
        shown += button->isVisibleTo(bar) ? 1 : 0;
    return shown;
}

TEST_F(HomeSidebarTest, TheRecipesButtonsShowOnlyWhenTheSummaryTurnsRecipesOn)
{
    struct Case {
        const char *why;
        const char *me;
        int footer;
    };
    const Case cases[] = {
        {"recipes off", R"({"balance":{"available_eur":5},"features":{"recipes":false}})", 2},
        {"recipes on", R"({"balance":{"available_eur":5},"features":{"recipes":true}})", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        scriptMe(200, c.me);
        HomeShell &home = open(QSize(1100, 760), &c == &cases[0]);
        ASSERT_TRUE(spinUntil([&] { return home.routes().me.me().has_value(); }));
        EXPECT_EQ(shownButtons(find(QStringLiteral("sidebar-footer"))), c.footer);
        app->resize(700, 700);
        ASSERT_TRUE(spinUntil([&] { return !home.isWide(); }));
        // The app bar holds the same buttons.
        EXPECT_EQ(shownButtons(find(QStringLiteral("home-app-bar"))), c.footer);
        app.reset();
        settle();
    }
}

TEST_F(HomeSidebarTest, TheSummaryLineWaitsShowsAFailureWithRetryThenTheBalance)
{
    scriptMe(500, R"({"error":{"code":"boom"}})", std::chrono::milliseconds(1500));
    HomeShell &home = open();
    auto *sidebar = find<HomeSidebar>(QStringLiteral("home-sidebar"));
    ASSERT_TRUE(sidebar);
    EXPECT_FALSE(sidebar->summary()->shown()) << "nothing while the first refresh runs";
    ASSERT_TRUE(spinUntil([&] { return home.routes().me.error() != nullptr; }));
    auto *retry = sidebar->summary()->findChild<QPushButton *>(QStringLiteral("error-retry-button"));
    ASSERT_TRUE(retry);

    scriptMe(200, R"({"balance":{"available_eur":12.5},"plan":{"code":"plus"}})");
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return sidebar->findChild<CompactBalance *>() != nullptr; }));
    settle();
    EXPECT_FALSE(sidebar->summary()->findChild<QPushButton *>(QStringLiteral("error-retry-button")));
    auto *amount = sidebar->findChild<QLabel *>(QStringLiteral("compact-balance-amount"));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), formatEur(QStringLiteral("en"), 12.5));
    EXPECT_TRUE(sidebar->findChild<QWidget *>(QStringLiteral("compact-balance-plan")));
}

TEST_F(HomeSidebarTest, TheBalanceLineWarnsAtZeroAndShowsFractionsOfACent)
{
    struct Case {
        const char *why;
        const char *me;
        bool tooLow;
        bool plan;
    };
    const Case cases[] = {
        {"exactly zero warns", R"({"balance":{"available_eur":0},"plan":{"code":"free"}})", true, true},
        {"below a cent, four decimals and no warning", R"({"balance":{"available_eur":0.004}})", false, false},
    };
    signIn("u1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        scriptMe(200, c.me);
        MeController me(services->api());
        await(me.refresh());
        ASSERT_TRUE(me.me());
        CompactBalance line(me);
        EXPECT_EQ(line.findChild<QWidget *>(QStringLiteral("balance-too-low")) != nullptr, c.tooLow);
        EXPECT_EQ(line.findChild<QWidget *>(QStringLiteral("compact-balance-plan")) != nullptr, c.plan);
        auto *amount = line.findChild<QLabel *>(QStringLiteral("compact-balance-amount"));
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->text(), formatEur(QStringLiteral("en"), me.me()->balance.availableEur));
    }
}

TEST_F(HomeSidebarTest, WithoutAProjectsListTheSectionIsMissingAndTheHeaderTellsTheShellItsActions)
{
    HomeShell &home = open();
    EXPECT_TRUE(find<ProjectsSection>(QStringLiteral("projects-section")));

    ScopedRoutes routes = home.routes();
    routes.projects = nullptr;
    SearchFocus focus;
    int newChats = 0, collapses = 0;
    HomeSidebarActions actions;
    actions.onNewChat = [&] { ++newChats; };
    actions.onCollapse = [&] { ++collapses; };
    HomeSidebar sidebar(routes, actions, focus);
    sidebar.resize(HomeSidebar::sidebarWidth, 700);
    sidebar.show();
    EXPECT_FALSE(sidebar.findChild<ProjectsSection *>());
    EXPECT_EQ(focus.field(), sidebar.library()->searchField());
    QTest::mouseClick(sidebar.findChild<QPushButton *>(QStringLiteral("sidebar-new")), Qt::LeftButton);
    QTest::mouseClick(sidebar.findChild<QAbstractButton *>(QStringLiteral("sidebar-collapse")), Qt::LeftButton);
    EXPECT_EQ(newChats, 1);
    EXPECT_EQ(collapses, 1);
    EXPECT_EQ(sidebar.findChild<QAbstractButton *>(QStringLiteral("sidebar-collapse"))->toolTip(),
              QStringLiteral("Toggle sidebar (Ctrl+B)"));
    EXPECT_EQ(sidebar.findChild<QLabel *>(QStringLiteral("sidebar-new-hint"))->text(), QStringLiteral("Ctrl N"));

    // The collapse runs down to nothing: the sidebar is gone, its search field with it.
    home.toggleSidebar();
    ASSERT_TRUE(spinUntil([&] { return home.animatedSidebar()->row() == nullptr; }));
    EXPECT_EQ(find(QStringLiteral("animated-sidebar"))->width(), 0);
}

TEST_F(HomeSidebarTest, TheSearchHintFitsItsFieldInBothLayoutsAndLanguages)
{
    struct Case { QSize window; const char *why; };
    const Case cases[] = {{{1100, 760}, "the sidebar"}, {{700, 760}, "the narrow home"}};
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        open(c.window, std::exchange(first, false));
        auto *field = find<QLineEdit>(QStringLiteral("conversation-search"));
        ASSERT_TRUE(field);
        ASSERT_TRUE(spinUntil([&] { return field->isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Search conversations"));
        // Where the text starts (after the search icon) and where it must end (before the margin).
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        QStyleOptionFrame frame;
        frame.initFrom(field);
        frame.rect = field->rect();
        frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field);
        const int end = contents.right() + 1 - field->textMargins().right();
        for (const char *language : {"en", "de"}) {
            SCOPED_TRACE(language);
            const QString hint = AppStrings::forLocale(QLocale(QString::fromLatin1(language))).searchConversations();
            field->setPlaceholderText(hint);
            field->resize(field->width() + 1, field->height());
            field->resize(field->width() - 1, field->height());
            QCoreApplication::processEvents();
            EXPECT_GE(field->fontInfo().pixelSize(), 11) << "still readable";
            EXPECT_LE(field->fontMetrics().horizontalAdvance(hint), end - start)
                << hint.toStdString() << ": text from " << start << " to " << end;
        }
        app.reset();
        settle();
    }
}

} // namespace
} // namespace lumaroq::test
