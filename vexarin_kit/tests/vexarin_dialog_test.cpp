#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_sheet.h"

#include "testing/async_test.h"

#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using lumaroq::test::spinUntil;

namespace {

struct Shown {
    std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();

    bool done() const { return result->has_value(); }
    QVariant value() const { return result->value_or(QVariant(QStringLiteral("not done"))); }
};

QCoro::Task<> record(QCoro::Task<QVariant> task, std::shared_ptr<std::optional<QVariant>> into)
{
    into->emplace(co_await std::move(task));
}

Shown run(VexarinDialog *dialog)
{
    Shown shown;
    record(dialog->run(), shown.result);
    return shown;
}

// Deferred deletions posted outside an event loop run only when asked for explicitly.
bool deletedLater(const QPointer<VexarinDialog> &dialog)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull();
}

// A fixed-size block of content, so that placement is predictable.
QWidget *block(int width, int height)
{
    auto *w = new QWidget;
    w->setFixedSize(width, height);
    return w;
}

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.move(40, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
};

using VexarinDialogTest = DialogFixture;
using VexarinSheetTest = DialogFixture;

TEST_F(VexarinDialogTest, EveryWayOfClosingGivesItsResult)
{
    struct Case {
        const char *why;
        std::function<void(VexarinDialog *)> close;
        QVariant expected;
    };
    const auto outside = QPoint(5, 5);
    const Case cases[] = {
        {"finish gives its value", [](VexarinDialog *d) { d->finish(QStringLiteral("yes")); }, QStringLiteral("yes")},
        {"accept gives true", [](VexarinDialog *d) { d->accept(); }, true},
        {"Escape gives none", [](VexarinDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }, QVariant()},
        {"a press on the barrier gives none", [outside](VexarinDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, outside); },
         QVariant()},
        {"closing the window gives none", [](VexarinDialog *d) { d->close(); }, QVariant()},
        {"dismiss gives none", [](VexarinDialog *d) { d->dismiss(); }, QVariant()},
        {"a button of the content gives what it finishes with",
         [](VexarinDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialog-ok")), Qt::LeftButton); },
         QStringLiteral("ok")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto *dialog = new VexarinDialog(&window);
        auto *ok = new QPushButton(QStringLiteral("OK"));
        ok->setObjectName(QStringLiteral("dialog-ok"));
        QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->finish(QStringLiteral("ok")); });
        dialog->setContent(ok);
        QPointer<VexarinDialog> alive(dialog);
        const Shown shown = run(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isOpen());
        EXPECT_FALSE(shown.done());

        c.close(dialog);
        ASSERT_TRUE(shown.done());
        EXPECT_EQ(shown.value(), c.expected);
        // A dialog that was run deletes itself after closing.
        EXPECT_TRUE(deletedLater(alive));
    }
}

TEST_F(VexarinDialogTest, PressesOnThePanelOrWithTheBarrierOffKeepItOpen)
{
    auto *dialog = new VexarinDialog(&window);
    dialog->setContent(block(300, 200));
    const Shown shown = run(dialog);
    const QRect panel = dialog->panel()->geometry();
    // The panel's own margins are background: a press there is not on the barrier.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, panel.topLeft() + QPoint(30, 5));
    EXPECT_FALSE(shown.done());

    dialog->setBarrierDismissible(false);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(shown.done());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(shown.done());
}

TEST_F(VexarinDialogTest, CoversItsWindowAndCentresThePanel)
{
    auto *opener = new QWidget(&window);
    auto *dialog = new VexarinDialog(opener);
    dialog->setContent(block(300, 200));
    run(dialog);
    EXPECT_EQ(dialog->geometry(), QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
    // Content 300 x 200 inside margins of 24 on every side.
    EXPECT_EQ(dialog->panel()->geometry(), QRect(QPoint(400 - 174, 300 - 124), QSize(348, 248)));

    window.resize(600, 400);
    EXPECT_EQ(dialog->geometry().size(), QSize(600, 400));
    EXPECT_EQ(dialog->panel()->geometry().center(), QRect(0, 0, 600, 400).center());

    dialog->setFillsWindow(true);
    dialog->setWindowInset(24);
    EXPECT_EQ(dialog->panel()->geometry(), QRect(24, 24, 552, 352));
    dialog->dismiss();
}

TEST_F(VexarinDialogTest, TheBarrierDimsThePageBehindWithoutACompositor)
{
    // A page of a plain colour; what the dialog draws itself must show it, dimmed, since without a
    // compositor nothing else blends the dialog's window with the page.
    const QColor page(230, 40, 40);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, page);
    window.setPalette(colours);
    window.setAutoFillBackground(true);
    struct Case { const char *why; std::function<VexarinDialog *(QWidget *)> make; };
    const Case cases[] = {
        {"a dialog", [](QWidget *opener) { return new VexarinDialog(opener); }},
        {"a sheet", [](QWidget *opener) { return new VexarinSheet(opener); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto *opener = new QWidget(&window);
        VexarinDialog *dialog = c.make(opener);
        dialog->setContent(block(200, 100));
        run(dialog);
        const QImage image = dialog->grab().toImage();
        for (const QPoint at : {QPoint(5, 5), QPoint(790, 20)}) {
            SCOPED_TRACE(at.x());
            const QColor seen = image.pixelColor(at);
            EXPECT_EQ(seen.alpha(), 255) << "nothing is left to a compositor";
            EXPECT_GT(seen.red(), seen.green() + 30) << "the page shows through";
            EXPECT_LT(seen.red(), page.red()) << "and is dimmed";
        }
        // A change of the window's size brings a new picture of it.
        window.resize(900, 700);
        ASSERT_TRUE(spinUntil([&] {
            const QColor corner = dialog->grab().toImage().pixelColor(880, 680);
            return corner.red() > corner.green() + 30;
        }));
        window.resize(800, 600);
        dialog->dismiss();
        QCoreApplication::processEvents();
    }
}

TEST_F(VexarinDialogTest, NarrowContentGetsTheLeastWidthAndTallContentStopsAtTheWindow)
{
    auto *dialog = new VexarinDialog(&window);
    auto *content = block(40, 40);
    dialog->setContent(content);
    run(dialog);
    EXPECT_EQ(dialog->panel()->width(), 280);

    content->setFixedSize(300, 2000);
    ASSERT_TRUE(spinUntil([&] { return dialog->panel()->height() == 600 - 48; }));
    dialog->dismiss();
}

TEST_F(VexarinDialogTest, HidesAndComesBackWithItsWindow)
{
    auto *opener = new QWidget(&window);
    opener->show();
    auto *dialog = new VexarinDialog(opener);
    const Shown shown = run(dialog);
    window.hide();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->isOpen());
    window.resize(640, 480);
    window.show();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->geometry().size(), QSize(640, 480));
    EXPECT_FALSE(shown.done());
    dialog->dismiss();
    EXPECT_TRUE(shown.done());
}

TEST_F(VexarinDialogTest, ADialogDestroyedWithItsOpenerCompletesWithNoneAfterwards)
{
    auto *opener = new QWidget(&window);
    auto *dialog = new VexarinDialog(opener);
    QPointer<QWidget> openerAlive(opener);
    bool sawOpener = true;
    bool resumed = false;
    [](QCoro::Task<QVariant> task, QPointer<QWidget> opener, bool *saw, bool *resumed) -> QCoro::Task<> {
        const QVariant result = co_await std::move(task);
        EXPECT_FALSE(result.isValid());
        *saw = !opener.isNull();
        *resumed = true;
    }(dialog->run(), openerAlive, &sawOpener, &resumed);

    delete opener;
    EXPECT_FALSE(resumed);
    ASSERT_TRUE(spinUntil([&] { return resumed; }));
    EXPECT_FALSE(sawOpener);
}

TEST_F(VexarinDialogTest, ADialogClosedBeforeItRunsGivesItsResultAtOnce)
{
    auto *dialog = new VexarinDialog(&window);
    QPointer<VexarinDialog> alive(dialog);
    dialog->finish(3);
    const Shown shown = run(dialog);
    ASSERT_TRUE(shown.done());
    EXPECT_EQ(shown.value(), QVariant(3));
    EXPECT_TRUE(deletedLater(alive));
}

TEST_F(VexarinSheetTest, RisesFromTheBottomAsTallAsItsContent)
{
    auto *sheet = new VexarinSheet(&window);
    sheet->setContent(block(200, 150));
    const Shown shown = run(sheet);
    // As wide as the window up to 640, centred, flush with the bottom edge; no margins of its own.
    EXPECT_EQ(sheet->panel()->geometry(), QRect(80, 600 - 150, 640, 150));

    window.resize(500, 600);
    EXPECT_EQ(sheet->panel()->geometry(), QRect(0, 450, 500, 150));

    sheet->setHeightFraction(0.75);
    EXPECT_EQ(sheet->panel()->geometry(), QRect(0, 150, 500, 450));
    sheet->setHeightFraction(std::nullopt);
    EXPECT_EQ(sheet->panel()->height(), 150);

    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(250, 100));
    ASSERT_TRUE(shown.done());
    EXPECT_FALSE(shown.value().isValid());
}

TEST_F(VexarinSheetTest, TallContentLeavesTheInsetAboveAndEscapeDismisses)
{
    auto *sheet = new VexarinSheet(&window);
    sheet->setContent(block(200, 5000));
    const Shown shown = run(sheet);
    EXPECT_EQ(sheet->panel()->geometry(), QRect(80, 24, 640, 576));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(shown.done());
    EXPECT_FALSE(shown.value().isValid());
}

TEST_F(VexarinDialogTest, WhatThePointerRestedOnBeneathLosesItsHoverLook)
{
    // Two buttons of the page; the pointer rests on the first, whose click opens the dialog.
    auto *first = new QPushButton(QStringLiteral("Run"), &window);
    auto *second = new QPushButton(QStringLiteral("Run too"), &window);
    first->setGeometry(100, 100, 160, 40);
    second->setGeometry(100, 300, 160, 40);
    for (QPushButton *button : {first, second}) {
        button->setAttribute(Qt::WA_Hover);
        button->show();
    }
    const auto pointAt = [](QWidget *w, QPoint at) {
        QCursor::setPos(w->mapToGlobal(at));
        QTest::mouseMove(w, at);
    };
    const auto pictureOfFirst = [&](VexarinDialog *dialog) {
        return dialog->grab().toImage().copy(first->geometry());
    };

    pointAt(&window, QPoint(600, 500));
    auto *unhovered = new VexarinDialog(&window);
    unhovered->setContent(block(200, 40));
    run(unhovered);
    const QImage plain = pictureOfFirst(unhovered);
    unhovered->dismiss();
    QCoreApplication::processEvents();

    pointAt(first, first->rect().center());
    ASSERT_TRUE(spinUntil([&] { return first->underMouse(); }));
    auto *dialog = new VexarinDialog(first);
    dialog->setContent(block(200, 40));
    run(dialog);
    EXPECT_FALSE(first->underMouse()) << "the dialog lies between it and the pointer";
    EXPECT_EQ(pictureOfFirst(dialog), plain) << "the page behind the barrier shows it as the pointer had left it";

    // The pointer crosses the barrier, the dialog closes and the pointer goes on to the other button.
    pointAt(dialog, QPoint(600, 500));
    dialog->dismiss();
    QCoreApplication::processEvents();
    pointAt(second, second->rect().center());
    ASSERT_TRUE(spinUntil([&] { return second->underMouse(); }));
    EXPECT_FALSE(first->underMouse()) << "one button at a time looks hovered";
}

} // namespace
