#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include "testing/async_test.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using lumaroq::test::await;
using lumaroq::test::spinUntil;

namespace {

// Records a push's result without waiting for it, so a test can pop in between.
struct Pushed {
    std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();

    bool done() const { return result->has_value(); }
    QVariant value() const { return result->value_or(QVariant(QStringLiteral("not done"))); }
};

QCoro::Task<> record(QCoro::Task<QVariant> task, std::shared_ptr<std::optional<QVariant>> into)
{
    into->emplace(co_await std::move(task));
}

Pushed push(VexarinNavigator &navigator, QWidget *page)
{
    Pushed pushed;
    record(navigator.push(page), pushed.result);
    return pushed;
}

Pushed run(VexarinDialog *dialog)
{
    Pushed pushed;
    record(dialog->run(), pushed.result);
    return pushed;
}

// Deferred deletions run only when the loop is entered from a level that allows them.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class VexarinNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(navigator);
        window.show();
    }
    // Pushes still pending complete once the loop runs after the navigator has gone; a test that
    // ended before would leave their coroutines behind.
    void TearDown() override
    {
        delete navigator;
        QCoreApplication::processEvents();
    }

    QWidget window;
    VexarinNavigator *navigator = new VexarinNavigator(&window);
};

TEST_F(VexarinNavigatorTest, PopCompletesThePushWithTheResultAndDeletesThePage)
{
    auto *first = new QWidget;
    auto *second = new QWidget;
    QPointer<QWidget> secondAlive(second);
    const Pushed firstPush = push(*navigator, first);
    const Pushed secondPush = push(*navigator, second);
    EXPECT_EQ(navigator->current(), second);
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_TRUE(navigator->canPop());

    EXPECT_TRUE(navigator->pop(42));
    ASSERT_TRUE(secondPush.done());
    EXPECT_EQ(secondPush.value(), QVariant(42));
    EXPECT_EQ(navigator->current(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(firstPush.done());

    // The page is still there for the handler that popped it, and gone after the event loop ran.
    EXPECT_TRUE(secondAlive);
    flushDeletes();
    EXPECT_FALSE(secondAlive);
}

TEST_F(VexarinNavigatorTest, TheFirstPageIsNeverPopped)
{
    EXPECT_FALSE(navigator->pop(1));
    auto *first = new QWidget;
    const Pushed firstPush = push(*navigator, first);
    EXPECT_FALSE(navigator->canPop());
    EXPECT_FALSE(navigator->pop(1));
    EXPECT_EQ(navigator->current(), first);
    EXPECT_FALSE(firstPush.done());
}

TEST_F(VexarinNavigatorTest, NullOrRepeatedPagesCompleteWithNoneAndChangeNothing)
{
    auto *first = new QWidget;
    push(*navigator, first);
    const Pushed null = push(*navigator, nullptr);
    const Pushed again = push(*navigator, first);
    ASSERT_TRUE(null.done());
    ASSERT_TRUE(again.done());
    EXPECT_FALSE(null.value().isValid());
    EXPECT_FALSE(again.value().isValid());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(VexarinNavigatorTest, PopToFirstCompletesEveryPageAboveWithNoneTopFirst)
{
    auto *first = new QWidget;
    const Pushed firstPush = push(*navigator, first);
    QList<int> order;
    QList<QPointer<QWidget>> pages;
    for (int i = 0; i < 3; ++i) {
        auto *page = new QWidget;
        pages.append(page);
        [](QCoro::Task<QVariant> task, QList<int> *order, int i) -> QCoro::Task<> {
            const QVariant result = co_await std::move(task);
            EXPECT_FALSE(result.isValid());
            order->append(i);
        }(navigator->push(page), &order, i);
    }
    QSignalSpy changed(navigator, &VexarinNavigator::currentChanged);

    navigator->popToFirst();
    EXPECT_EQ(order, (QList<int> {2, 1, 0}));
    EXPECT_EQ(navigator->current(), first);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(firstPush.done());
    flushDeletes();
    for (const auto &page : pages)
        EXPECT_FALSE(page);
}

TEST_F(VexarinNavigatorTest, PopToFirstKeepingLeavesThatPageAloneOverTheFirst)
{
    auto *first = new QWidget;
    push(*navigator, first);
    QPointer<QWidget> below(new QWidget);
    auto *kept = new QWidget;
    auto *field = new QLineEdit(kept);
    QPointer<QWidget> above(new QWidget);
    const Pushed belowPush = push(*navigator, below);
    const Pushed keptPush = push(*navigator, kept);
    const Pushed abovePush = push(*navigator, above);
    QSignalSpy changed(navigator, &VexarinNavigator::currentChanged);

    navigator->popToFirstKeeping(kept);
    EXPECT_TRUE(belowPush.done());
    EXPECT_TRUE(abovePush.done());
    EXPECT_FALSE(keptPush.done());
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->current(), kept);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(changed.count(), 1);
    flushDeletes();
    EXPECT_FALSE(below);
    EXPECT_FALSE(above);

    // On top already, with nothing else to close: its focus stays and nothing changes.
    field->setFocus();
    navigator->popToFirstKeeping(kept);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(changed.count(), 1);

    // A page that is not on the stack keeps nothing.
    QWidget stranger;
    navigator->popToFirstKeeping(&stranger);
    EXPECT_TRUE(keptPush.done());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(VexarinNavigatorTest, PushBelowSlidesThePageUnderTheTopWhichStaysShown)
{
    auto *first = new QWidget;
    push(*navigator, first);
    auto *top = new QWidget;
    push(*navigator, top);
    QSignalSpy changed(navigator, &VexarinNavigator::currentChanged);

    auto *beneath = new QWidget;
    Pushed beneathPush;
    record(navigator->pushBelow(beneath, top), beneathPush.result);
    EXPECT_EQ(navigator->depth(), 3);
    EXPECT_EQ(navigator->current(), top);
    EXPECT_FALSE(beneath->isVisible());
    EXPECT_EQ(changed.count(), 0);

    EXPECT_TRUE(navigator->pop());
    EXPECT_EQ(navigator->current(), beneath);
    EXPECT_TRUE(beneath->isVisible());
    EXPECT_TRUE(navigator->pop(7));
    ASSERT_TRUE(beneathPush.done());
    EXPECT_EQ(beneathPush.value(), QVariant(7));

    // Below the first page, or below a page not on the stack, it goes on top.
    auto *onTop = new QWidget;
    record(navigator->pushBelow(onTop, first), std::make_shared<std::optional<QVariant>>());
    EXPECT_EQ(navigator->current(), onTop);
}

TEST_F(VexarinNavigatorTest, ADeletedPageLeavesWithNone)
{
    auto *first = new QWidget;
    auto *middle = new QWidget;
    auto *top = new QWidget;
    push(*navigator, first);
    const Pushed middlePush = push(*navigator, middle);
    const Pushed topPush = push(*navigator, top);

    delete middle;
    ASSERT_TRUE(middlePush.done());
    EXPECT_FALSE(middlePush.value().isValid());
    EXPECT_EQ(navigator->current(), top);
    EXPECT_EQ(navigator->depth(), 2);

    delete top;
    ASSERT_TRUE(topPush.done());
    EXPECT_EQ(navigator->current(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(VexarinNavigatorTest, ADestroyedNavigatorCompletesItsPushesOnceItIsGone)
{
    QPointer<VexarinNavigator> alive(navigator);
    push(*navigator, new QWidget);
    // The caller's code after the wait must find the navigator gone, not half destroyed.
    bool sawNavigator = true;
    bool resumed = false;
    [](QCoro::Task<QVariant> task, QPointer<VexarinNavigator> navigator, bool *saw, bool *resumed) -> QCoro::Task<> {
        const QVariant result = co_await std::move(task);
        EXPECT_FALSE(result.isValid());
        *saw = !navigator.isNull();
        *resumed = true;
    }(navigator->push(new QWidget), alive, &sawNavigator, &resumed);

    delete navigator;
    navigator = nullptr;
    EXPECT_FALSE(resumed);
    ASSERT_TRUE(spinUntil([&] { return resumed; }));
    EXPECT_FALSE(sawNavigator);
}

TEST_F(VexarinNavigatorTest, ADestroyedNavigatorTakesTheDialogsOverItsPagesAlong)
{
    auto *first = new QWidget;
    push(*navigator, first);
    const Pushed shown = run(new VexarinDialog(first));
    delete navigator;
    navigator = nullptr;
    ASSERT_TRUE(spinUntil([&] { return shown.done(); }));
    EXPECT_FALSE(shown.value().isValid());
}

TEST_F(VexarinNavigatorTest, APagePopsItselfFromItsOwnButton)
{
    push(*navigator, new QWidget);
    auto *page = new QWidget;
    auto *done = new QPushButton(QStringLiteral("Done"), page);
    done->setObjectName(QStringLiteral("page-done"));
    QObject::connect(done, &QPushButton::clicked, page, [this] { navigator->pop(QStringLiteral("saved")); });
    const Pushed pushed = push(*navigator, page);

    QTest::mouseClick(navigator->findChild<QPushButton *>(QStringLiteral("page-done")), Qt::LeftButton);
    ASSERT_TRUE(pushed.done());
    EXPECT_EQ(pushed.value(), QVariant(QStringLiteral("saved")));
    flushDeletes();
    EXPECT_EQ(navigator->findChild<QPushButton *>(QStringLiteral("page-done")), nullptr);
}

TEST_F(VexarinNavigatorTest, IsCurrentMeansOnTheTopPageWithNoDialogOver)
{
    auto *first = new QWidget;
    auto *inFirst = new QWidget(first);
    push(*navigator, first);
    EXPECT_TRUE(navigator->isCurrent(first));
    EXPECT_TRUE(navigator->isCurrent(inFirst));
    EXPECT_FALSE(navigator->isCurrent(nullptr));
    EXPECT_FALSE(navigator->isCurrent(&window));

    auto *second = new QWidget;
    push(*navigator, second);
    EXPECT_FALSE(navigator->isCurrent(inFirst));
    EXPECT_TRUE(navigator->isCurrent(second));

    QSignalSpy changed(navigator, &VexarinNavigator::currentChanged);
    auto *dialog = new VexarinDialog(second);
    const Pushed shown = run(dialog);
    EXPECT_FALSE(navigator->isCurrent(second));
    EXPECT_EQ(changed.count(), 1);
    dialog->finish(7);
    ASSERT_TRUE(shown.done());
    EXPECT_EQ(shown.value(), QVariant(7));
    EXPECT_TRUE(navigator->isCurrent(second));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(VexarinNavigatorTest, ADialogIsHiddenUnderAPagePushedLater)
{
    auto *first = new QWidget;
    push(*navigator, first);
    auto *dialog = new VexarinDialog(first);
    const Pushed shown = run(dialog);
    ASSERT_TRUE(dialog->isVisible());

    auto *second = new QWidget;
    push(*navigator, second);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->isHiddenWithOpener());
    EXPECT_TRUE(navigator->isCurrent(second));

    navigator->pop();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(navigator->isCurrent(first));
    EXPECT_FALSE(shown.done());
    dialog->finish(1);
    EXPECT_TRUE(navigator->isCurrent(first));
}

TEST_F(VexarinNavigatorTest, LeavingPagesClosesTheDialogsOverThem)
{
    auto *first = new QWidget;
    push(*navigator, first);
    auto *second = new QWidget;
    push(*navigator, second);

    // Popping a page closes what was opened from it; a dialog opened from the page below stays.
    auto *fromFirst = new VexarinDialog(first);
    auto *fromSecond = new VexarinDialog(second);
    const Pushed firstDialog = run(fromFirst);
    const Pushed secondDialog = run(fromSecond);
    navigator->pop(1);
    ASSERT_TRUE(secondDialog.done());
    EXPECT_FALSE(secondDialog.value().isValid());
    EXPECT_FALSE(firstDialog.done());

    // Popping to the first page closes every dialog, also those opened from the first page.
    navigator->popToFirst();
    ASSERT_TRUE(firstDialog.done());
    EXPECT_FALSE(firstDialog.value().isValid());
    EXPECT_TRUE(navigator->isCurrent(first));
}

TEST_F(VexarinNavigatorTest, OfFindsTheNearestNavigatorAlsoThroughDialogs)
{
    auto *first = new QWidget;
    auto *button = new QPushButton(first);
    push(*navigator, first);
    EXPECT_EQ(VexarinNavigator::of(button), navigator);
    EXPECT_EQ(VexarinNavigator::of(first), navigator);
    EXPECT_EQ(VexarinNavigator::of(navigator), nullptr);
    EXPECT_EQ(VexarinNavigator::of(nullptr), nullptr);

    auto *inner = new VexarinNavigator;
    auto *innerPage = new QWidget;
    push(*navigator, inner);
    push(*inner, innerPage);
    EXPECT_EQ(VexarinNavigator::of(innerPage), inner);
    EXPECT_EQ(VexarinNavigator::of(inner), navigator);

    // A dialog over the inner navigator lies over the outer one as well.
    auto *dialog = new VexarinDialog(innerPage);
    auto *inDialog = new QLineEdit;
    dialog->setContent(inDialog);
    const Pushed shown = run(dialog);
    EXPECT_EQ(VexarinNavigator::of(inDialog), inner);
    EXPECT_FALSE(navigator->isCurrent(inner));
    navigator->popToFirst();
    EXPECT_TRUE(shown.done());
}

TEST_F(VexarinNavigatorTest, FocusReturnsToWhereItWasWhenThePageOnTopLeaves)
{
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *first = new QWidget;
    auto *layout = new QVBoxLayout(first);
    auto *a = new QLineEdit;
    auto *b = new QLineEdit;
    layout->addWidget(a);
    layout->addWidget(b);
    push(*navigator, first);
    b->setFocus();
    ASSERT_TRUE(b->hasFocus());

    auto *second = new QLineEdit;
    push(*navigator, second);
    EXPECT_TRUE(second->hasFocus());
    navigator->pop();
    EXPECT_TRUE(b->hasFocus());

    // Focus beside the navigator is left alone by pushes and pops.
    auto *beside = new QLineEdit(&window);
    window.layout()->addWidget(beside);
    beside->show();
    beside->setFocus();
    ASSERT_TRUE(beside->hasFocus());
    push(*navigator, new QLineEdit);
    EXPECT_TRUE(beside->hasFocus());
    navigator->pop();
    EXPECT_TRUE(beside->hasFocus());
}

} // namespace
