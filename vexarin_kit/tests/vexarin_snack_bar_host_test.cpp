#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include "testing/async_test.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

namespace {

using Closed = std::shared_ptr<std::optional<VexarinSnackBarClosed>>;

QCoro::Task<> record(QCoro::Task<VexarinSnackBarClosed> task, Closed into)
{
    into->emplace(co_await std::move(task));
}

class VexarinSnackBarHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
    }
    // A snack bar still shown completes once the loop runs after its host has gone.
    void TearDown() override
    {
        delete host;
        QCoreApplication::processEvents();
    }

    Closed show(const QString &text, VexarinSnackBarOptions options = {})
    {
        auto closed = std::make_shared<std::optional<VexarinSnackBarClosed>>();
        record(host->showSnackBar(text, std::move(options)), closed);
        return closed;
    }

    QPushButton *actionButton() const { return host->findChild<QPushButton *>(QStringLiteral("snack-bar-action")); }
    QString shownText() const { return host->findChild<QLabel *>(QStringLiteral("snack-bar-text"))->text(); }

    QWidget window;
    VexarinSnackBarHost *host = new VexarinSnackBarHost(&window);
};

TEST_F(VexarinSnackBarHostTest, ShowsTheTextAndHidesItselfWhenItsTimeRunsOut)
{
    EXPECT_FALSE(host->isVisible());
    const auto closed = show(QStringLiteral("Copied"), {.duration = 60ms});
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(host->isShowing());
    EXPECT_EQ(shownText(), QStringLiteral("Copied"));
    EXPECT_FALSE(actionButton()->isVisible());

    ASSERT_TRUE(spinUntil([&] { return closed->has_value(); }, 20s));
    EXPECT_EQ(**closed, VexarinSnackBarClosed::timeout);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(host->text(), QString());
}

// An offer loses none of its time before the user can see it: the clock starts with the bar's first paint.
TEST_F(VexarinSnackBarHostTest, ItsTimeRunsFromItsFirstPaint)
{
    struct FirstPaint : QObject {
        QElapsedTimer clock;
        qint64 at = -1;
        qint64 hidden = -1;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && at < 0)
                at = clock.elapsed();
            if (e->type() == QEvent::Hide && at >= 0 && hidden < 0)
                hidden = clock.elapsed();
            return false;
        }
    } paint;
    paint.clock.start();
    host->installEventFilter(&paint);
    window.hide();
    const auto closed = show(QStringLiteral("Conversation archived"),
                             {.action = VexarinSnackBarAction {QStringLiteral("Undo"), [] {}}, .duration = 200ms});
    lumaroq::test::spin(600ms);
    EXPECT_FALSE(closed->has_value()) << "not painted, not seen: its time has not begun";
    EXPECT_EQ(paint.at, -1);

    window.show();
    ASSERT_TRUE(spinUntil([&] { return closed->has_value(); }, 10s));
    EXPECT_EQ(**closed, VexarinSnackBarClosed::timeout);
    ASSERT_GE(paint.at, 0);
    ASSERT_GE(paint.hidden, 0);
    EXPECT_GE(paint.hidden - paint.at, 200) << "it stood its whole time on the screen";
    host->removeEventFilter(&paint);
}

TEST_F(VexarinSnackBarHostTest, ANewSnackBarReplacesTheOneShown)
{
    const auto first = show(QStringLiteral("Conversation deleted"),
                            {.action = VexarinSnackBarAction {QStringLiteral("Undo"), [] {}}, .duration = 5s});
    const auto second = show(QStringLiteral("Copied"), {.duration = 5s});
    ASSERT_TRUE(first->has_value());
    EXPECT_EQ(**first, VexarinSnackBarClosed::replaced);
    EXPECT_FALSE(second->has_value());
    EXPECT_EQ(host->text(), QStringLiteral("Copied"));
    // The replacement carries no action, so the old one's button is gone with it.
    EXPECT_FALSE(actionButton()->isVisible());

    host->hideCurrent();
    ASSERT_TRUE(second->has_value());
    EXPECT_EQ(**second, VexarinSnackBarClosed::hidden);
    EXPECT_FALSE(host->isVisible());
    host->hideCurrent();
}

TEST_F(VexarinSnackBarHostTest, TheActionRunsItsCallbackAndClosesTheSnackBar)
{
    int pressed = 0;
    const auto closed = show(QStringLiteral("Note deleted"),
                             {.action = VexarinSnackBarAction {QStringLiteral("Undo"), [&] { ++pressed; }}});
    ASSERT_TRUE(actionButton()->isVisible());
    EXPECT_EQ(actionButton()->text(), QStringLiteral("Undo"));

    QTest::mouseClick(actionButton(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(closed->has_value());
    EXPECT_EQ(**closed, VexarinSnackBarClosed::action);
    EXPECT_FALSE(host->isVisible());
}

TEST_F(VexarinSnackBarHostTest, ASnackBarShownByTheActionStays)
{
    Closed next;
    const auto closed = show(QStringLiteral("Archived"), {.action = VexarinSnackBarAction {QStringLiteral("Undo"), [&] {
                                                              next = show(QStringLiteral("Restored"));
                                                          }}});
    QTest::mouseClick(actionButton(), Qt::LeftButton);
    EXPECT_EQ(**closed, VexarinSnackBarClosed::action);
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->has_value());
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->text(), QStringLiteral("Restored"));
}

TEST_F(VexarinSnackBarHostTest, CodeWaitingOnTheOldSnackBarMayShowAnother)
{
    // An undo snack bar whose commit reports at once: the report must win over the bar that
    // replaced the undo offer.
    [](QCoro::Task<VexarinSnackBarClosed> task, VexarinSnackBarHost *host) -> QCoro::Task<> {
        if (co_await std::move(task) != VexarinSnackBarClosed::action)
            host->showSnackBar(QStringLiteral("Could not delete"));
    }(host->showSnackBar(QStringLiteral("Deleted again")), host);
    show(QStringLiteral("Copied"));
    EXPECT_EQ(host->text(), QStringLiteral("Could not delete"));
}

// The keyboard reaches Undo with Tab; as the bar goes, the focus goes back to where the user acted (here a row's delete
// button), not on to what follows the bar in the window's focus chain (here the navigation).
TEST_F(VexarinSnackBarHostTest, AsTheBarGoesTheKeyboardGoesBackToWhereTheUserActed)
{
    QApplication::setActiveWindow(&window);
    auto *navigation = new QPushButton(QStringLiteral("Back"), &window);
    navigation->setObjectName(QStringLiteral("back"));
    navigation->show();
    struct Case {
        const char *why;
        std::function<void()> closeBar;
        bool rowBuiltAgain = false;
    };
    const Case cases[] = {
        {"Undo pressed with Space", [&] { QTest::keyClick(actionButton(), Qt::Key_Space); }},
        {"its time ran out while the focus was on Undo", [&] {
             ASSERT_TRUE(spinUntil([&] { return !host->isShowing(); }, 20s));
         }},
        {"a bar without an action took its place", [&] { show(QStringLiteral("Copied")); }},
        {"the row was built again meanwhile", [&] { QTest::keyClick(actionButton(), Qt::Key_Space); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        auto *row = new QPushButton(QStringLiteral("Delete"), &window);
        row->setObjectName(QStringLiteral("delete-note"));
        row->show();
        row->setFocus(Qt::TabFocusReason);
        show(QStringLiteral("Note deleted"),
             {.action = VexarinSnackBarAction {QStringLiteral("Undo"), [] {}}, .duration = 300ms});
        if (c.rowBuiltAgain) {
            delete row;
            row = new QPushButton(QStringLiteral("Delete"), &window);
            row->setObjectName(QStringLiteral("delete-note"));
            row->show();
        }
        actionButton()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), actionButton());
        c.closeBar();
        EXPECT_EQ(QApplication::focusWidget(), row)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "(nothing)");
        host->hideCurrent();
        delete row;
    }
}

TEST_F(VexarinSnackBarHostTest, FloatsAtTheBottomCentreAndFollowsTheWindow)
{
    show(QStringLiteral("Copied"));
    const QRect bar = host->geometry();
    EXPECT_EQ(bar.width(), VexarinSnackBarHost::maxWidth);
    EXPECT_EQ(bar.center().x(), window.rect().center().x());
    EXPECT_EQ(bar.bottom() + 1, 600 - VexarinSnackBarHost::margin);

    window.resize(300, 400);
    const QRect narrow = host->geometry();
    EXPECT_EQ(narrow.width(), 300 - 2 * VexarinSnackBarHost::margin);
    EXPECT_EQ(narrow.left(), VexarinSnackBarHost::margin);
    EXPECT_EQ(narrow.bottom() + 1, 400 - VexarinSnackBarHost::margin);
}

TEST_F(VexarinSnackBarHostTest, StandsAboveWhatAsksToBeKeptClear)
{
    // A composer-like strip at the window's foot, and a panel off to the side that it does not meet.
    auto *foot = new QWidget(&window);
    foot->setGeometry(100, 480, 600, 104);
    foot->setProperty(VexarinSnackBarHost::keepClearProperty, true);
    auto *aside = new QWidget(&window);
    aside->setGeometry(0, 100, 40, 490);
    aside->setProperty(VexarinSnackBarHost::keepClearProperty, true);
    foot->show();
    aside->show();
    show(QStringLiteral("Conversation deleted"));
    const QRect bar = host->geometry();
    EXPECT_EQ(bar.bottom() + 1, 480 - VexarinSnackBarHost::clearGap) << "just above the strip";
    EXPECT_FALSE(bar.intersects(foot->geometry()));
    EXPECT_EQ(bar.center().x(), window.rect().center().x());

    // Once that strip is hidden (a page over it), the bar sits at the foot again.
    foot->hide();
    window.resize(800, 601);
    EXPECT_EQ(host->geometry().bottom() + 1, 601 - VexarinSnackBarHost::margin);
}

TEST_F(VexarinSnackBarHostTest, OfFindsTheHostOfTheWindowAlsoFromADialog)
{
    auto *inWindow = new QPushButton(&window);
    EXPECT_EQ(VexarinSnackBarHost::of(inWindow), host);
    EXPECT_EQ(VexarinSnackBarHost::of(&window), host);

    auto *dialog = new VexarinDialog(inWindow);
    auto *inDialog = new QPushButton;
    dialog->setContent(inDialog);
    dialog->open();
    EXPECT_EQ(VexarinSnackBarHost::of(inDialog), host);
    dialog->dismiss();
    delete dialog;

    QWidget elsewhere;
    EXPECT_EQ(VexarinSnackBarHost::of(&elsewhere), nullptr);
    EXPECT_EQ(VexarinSnackBarHost::of(nullptr), nullptr);
}

TEST_F(VexarinSnackBarHostTest, ADestroyedHostClosesItsSnackBarAsRemovedOnceGone)
{
    QPointer<VexarinSnackBarHost> alive(host);
    bool sawHost = true;
    Closed closed = std::make_shared<std::optional<VexarinSnackBarClosed>>();
    [](QCoro::Task<VexarinSnackBarClosed> task, QPointer<VexarinSnackBarHost> host, bool *saw,
       Closed closed) -> QCoro::Task<> {
        closed->emplace(co_await std::move(task));
        *saw = !host.isNull();
    }(host->showSnackBar(QStringLiteral("Deleted")), alive, &sawHost, closed);

    delete host;
    host = nullptr;
    EXPECT_FALSE(closed->has_value());
    ASSERT_TRUE(spinUntil([&] { return closed->has_value(); }));
    EXPECT_EQ(**closed, VexarinSnackBarClosed::removed);
    EXPECT_FALSE(sawHost);
}

} // namespace
