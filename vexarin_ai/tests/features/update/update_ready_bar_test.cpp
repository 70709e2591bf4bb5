#include "vexarin_ai/tests/features/update/update_fixture.h"

#include "vexarin_ai/features/update/update_ready_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace lumaroq::test {

using UpdateReadyBarTest = UpdateFixture;

TEST_F(UpdateReadyBarTest, WithoutAnUpdaterItIsJustItsChild)
{
    auto *child = new QLabel(QStringLiteral("home"));
    UpdateReadyBar bar(nullptr, child);
    EXPECT_EQ(bar.child(), child);
    EXPECT_EQ(child->parentWidget(), &bar);
    EXPECT_FALSE(bar.stripShown());
    EXPECT_FALSE(bar.findChild<QWidget *>("update-bar"));
}

TEST_F(UpdateReadyBarTest, ShowsTheStripOnlyWhileAnUpdateIsReady)
{
    struct Case { UpdateStatus status; bool strip; };
    const Case cases[] = {
        {UpdateStatus::idle, false},     {UpdateStatus::upToDate, false}, {UpdateStatus::downloading, false},
        {UpdateStatus::ready, true},     {UpdateStatus::failed, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.status));
        auto updater = updaterIn(c.status);
        {
            UpdateReadyBar bar(updater.get(), new QLabel(QStringLiteral("home")));
            EXPECT_EQ(bar.stripShown(), c.strip);
            if (c.strip) {
                EXPECT_EQ(bar.findChild<QLabel *>("update-bar-text")->text(),
                          QStringLiteral("Version 1.4.1+38 is ready to install"));
            }
        }
        finishPending();
    }
}

TEST_F(UpdateReadyBarTest, AppearsWhenTheDownloadIsProvenAndItsButtonInstalls)
{
    auto updater = updaterIn(UpdateStatus::upToDate);
    UpdateReadyBar bar(updater.get(), new QLabel(QStringLiteral("home")));
    bar.resize(800, 600);
    bar.show();
    EXPECT_FALSE(bar.stripShown());
    publish("1.4.1", 38);
    await(updater->check());
    ASSERT_TRUE(bar.stripShown());
    auto *strip = bar.findChild<QWidget *>("update-bar");
    // The layout follows on the next turn of the event loop.
    EXPECT_TRUE(spinUntil([&] { return strip->width() == bar.width() && strip->height() > 0; }));
    EXPECT_LT(strip->y(), bar.child()->y()) << "the strip sits above the program";
    auto *restart = bar.findChild<QPushButton *>("update-bar-restart");
    EXPECT_EQ(restart->text(), QStringLiteral("Restart to update"));
    QTest::mouseClick(restart, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(launcher->starts.size(), 1);
}

} // namespace lumaroq::test
