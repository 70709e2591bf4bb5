#include "vexarin_ai/ui/page_frame.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/one_line_label.h"

#include "testing/async_test.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lumaroq;

namespace {

QWidget *columnWithMargins(int top, int bottom)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, top, 0, bottom);
    layout->addWidget(new QWidget(column));
    return column;
}

} // namespace

TEST(PageFrameTest, KeepsTheColumnAtItsWidthAsTheViewportChanges)
{
    PageFrame frame(QStringLiteral("demo"), QStringLiteral("Close"));
    frame.title()->setText(QStringLiteral("Demo"));
    frame.setContentWidth(400);
    QWidget *column = columnWithMargins(7, 9);
    frame.setColumn(column);
    auto *viewport = frame.findChild<QScrollArea *>()->viewport();

    struct Case { const char *why; int width; };
    const Case cases[] = {{"wide: centred at the content width", 1000}, {"narrow: the padding only", 300}};
    frame.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frame.resize(c.width, 500);
        ASSERT_TRUE(test::spinUntil([&] { return viewport->width() > 0 && viewport->width() <= c.width; }));
        // The scroll area lays its viewport out in rounds of its own.
        ASSERT_TRUE(test::settleEvents());
        const QMargins m = column->layout()->contentsMargins();
        EXPECT_EQ(m.left(), m.right());
        EXPECT_EQ(m.left(), std::max(PageFrame::padding, (viewport->width() - 400) / 2));
        EXPECT_EQ(m.top(), 7) << "the column keeps its own top and bottom";
        EXPECT_EQ(m.bottom(), 9);
    }
}

TEST(PageFrameTest, ShowsOneOfProgressFailureAndColumnAndRetiresWhatItReplaces)
{
    const AppLocalizations en = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    PageFrame frame(QStringLiteral("demo"), QStringLiteral("Close"));
    frame.resize(600, 400);
    frame.show();
    EXPECT_FALSE(frame.findChild<QWidget *>(QStringLiteral("demo-loading"))) << "made only when first shown";

    frame.showProgress();
    auto *ring = frame.findChild<QWidget *>(QStringLiteral("demo-loading"));
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());

    int retries = 0;
    const auto failure = std::make_exception_ptr(std::runtime_error("down"));
    frame.showFailure(en, failure, [&] { ++retries; });
    QPointer<ErrorRetry> first = frame.findChild<ErrorRetry *>();
    ASSERT_TRUE(first);
    // The second failure comes from the first one's retry button, which must outlive its press.
    QObject::connect(first->retryButton(), &QPushButton::clicked, &frame,
                     [&] { frame.showFailure(en, failure, [&] { ++retries; }); });
    QTest::mouseClick(first->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the replaced failure is gone";
    EXPECT_EQ(frame.findChildren<ErrorRetry *>().size(), 1);
    EXPECT_FALSE(ring->isVisible());

    QPointer<QWidget> old = columnWithMargins(0, 0);
    frame.setColumn(old);
    EXPECT_TRUE(old->isVisible());
    EXPECT_FALSE(frame.findChild<ErrorRetry *>()->isVisible());
    frame.setColumn(columnWithMargins(0, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old) << "a column that was replaced is deleted";
}
