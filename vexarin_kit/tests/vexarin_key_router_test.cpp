#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_key_router.h"

#include "testing/async_test.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// What one handler saw.
struct Seen {
    int presses = 0;
    int releases = 0;
    int repeats = 0;
    QList<int> keys;
};

VexarinKeyRouter::Handler watcher(Seen &seen, int consumeKey = 0)
{
    return [&seen, consumeKey](const QKeyEvent &event) {
        if (event.isAutoRepeat())
            ++seen.repeats;
        else if (event.type() == QEvent::KeyPress)
            ++seen.presses;
        else
            ++seen.releases;
        seen.keys.append(event.key());
        return event.key() == consumeKey;
    };
}

class VexarinKeyRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        window.show();
    }

    VexarinKeyRouter router;
    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
};

TEST_F(VexarinKeyRouterTest, HandlersRunInRegistrationOrderUntilOneConsumes)
{
    QList<QString> order;
    auto first = router.add([&](const QKeyEvent &) { order.append("first"); return false; });
    auto second = router.add([&](const QKeyEvent &e) {
        order.append("second");
        return e.type() == QEvent::KeyPress && e.key() == Qt::Key_B;
    });
    auto third = router.add([&](const QKeyEvent &) { order.append("third"); return false; });

    QTest::keyPress(field, Qt::Key_B);
    EXPECT_EQ(order, (QList<QString> {"first", "second"}));
    EXPECT_EQ(field->text(), QString());

    order.clear();
    QTest::keyClick(field, Qt::Key_C);
    // Press and release, each through all three; the field gets the key.
    EXPECT_EQ(order, (QList<QString> {"first", "second", "third", "first", "second", "third"}));
    EXPECT_EQ(field->text(), QStringLiteral("c"));
}

TEST_F(VexarinKeyRouterTest, PressesReleasesAndRepeatsAreSeenOnceEach)
{
    Seen seen;
    auto token = router.add(watcher(seen));
    // A plain widget ignores keys, so Qt hands the event to each of its parents in turn.
    auto *plain = new QWidget(&window);
    plain->setFocusPolicy(Qt::StrongFocus);
    auto *inner = new QWidget(plain);
    QTest::keyClick(inner, Qt::Key_X);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), true);
    QCoreApplication::sendEvent(inner, &repeat);
    EXPECT_EQ(seen.presses, 1);
    EXPECT_EQ(seen.releases, 1);
    EXPECT_EQ(seen.repeats, 1);

    // The same key again is a new event, not a propagation of the last one.
    QTest::keyClick(inner, Qt::Key_X);
    EXPECT_EQ(seen.presses, 2);
    EXPECT_EQ(seen.releases, 2);
}

TEST_F(VexarinKeyRouterTest, AConsumedKeyDoesNotReachTheFocusedControlOrItsParents)
{
    Seen seen;
    auto consume = router.add(watcher(seen, Qt::Key_Escape));
    auto *dialog = new VexarinDialog(&window);
    auto shown = std::make_shared<std::optional<QVariant>>();
    [](QCoro::Task<QVariant> task, std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<> {
        into->emplace(co_await std::move(task));
    }(dialog->run(), shown);

    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(shown->has_value());
    consume.reset();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(shown->has_value());
}

TEST_F(VexarinKeyRouterTest, HandlersMayBeRemovedAndAddedWhileAKeyIsDispatched)
{
    Seen later;
    Seen added;
    VexarinKeyHandlerToken laterToken;
    VexarinKeyHandlerToken addedToken;
    VexarinKeyHandlerToken self;
    int selfCalls = 0;
    self = router.add([&](const QKeyEvent &) {
        ++selfCalls;
        self.reset();       // removes itself while it runs
        laterToken.reset(); // and one that has not run yet
        addedToken = router.add(watcher(added));
        return false;
    });
    laterToken = router.add(watcher(later));

    QTest::keyPress(field, Qt::Key_D);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(later.presses, 0);
    EXPECT_EQ(added.presses, 0);
    EXPECT_EQ(router.handlerCount(), 1);

    QTest::keyRelease(field, Qt::Key_D);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(added.releases, 1);
}

TEST_F(VexarinKeyRouterTest, TokensMoveAndOutliveTheirRouter)
{
    Seen seen;
    VexarinKeyHandlerToken moved;
    {
        auto token = router.add(watcher(seen));
        moved = std::move(token);
        EXPECT_FALSE(token.isActive());
    }
    EXPECT_TRUE(moved.isActive());
    QTest::keyPress(field, Qt::Key_E);
    EXPECT_EQ(seen.presses, 1);

    VexarinKeyHandlerToken orphan;
    {
        VexarinKeyRouter shortLived;
        orphan = shortLived.add(watcher(seen));
        EXPECT_EQ(shortLived.handlerCount(), 1);
    }
    EXPECT_FALSE(orphan.isActive());
    orphan.reset();

    moved = VexarinKeyHandlerToken();
    EXPECT_EQ(router.handlerCount(), 0);
}

TEST_F(VexarinKeyRouterTest, TheApplicationHasOneRouter)
{
    EXPECT_EQ(&VexarinKeyRouter::instance(), &VexarinKeyRouter::instance());
    Seen seen;
    auto token = VexarinKeyRouter::instance().add(watcher(seen, Qt::Key_F));
    QTest::keyClick(field, Qt::Key_F);
    EXPECT_EQ(seen.presses, 1);
    EXPECT_EQ(field->text(), QString());
}

} // namespace
