#include "vexarin_ai/tests/features/update/update_fixture.h"

#include "vexarin_ai/features/update/update_tile.h"
#include "vexarin_ai/ui/progress_ring.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace lumaroq::test {

using UpdateTileTest = UpdateFixture;

TEST_F(UpdateTileTest, ShowsALineAndAControlByStatus)
{
    struct Case { UpdateStatus status; const char *line; bool check; bool spinner; bool restart; };
    const Case cases[] = {
        {UpdateStatus::idle, "Checking for updates…", false, false, false},
        {UpdateStatus::upToDate, "Version 1.4.0+37 · up to date", true, false, false},
        {UpdateStatus::downloading, "Downloading version 1.4.1+38…", false, true, false},
        {UpdateStatus::ready, "Version 1.4.1+38 is ready to install", false, false, true},
        {UpdateStatus::failed, "Could not check for updates", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.status));
        auto updater = updaterIn(c.status);
        {
            UpdateTile tile(*updater);
            ASSERT_TRUE(tile.findChild<QWidget *>("update-tile"));
            EXPECT_EQ(tile.findChild<QLabel *>("update-title")->text(), QStringLiteral("App updates"));
            EXPECT_EQ(tile.findChild<QLabel *>("update-subtitle")->text(), QString::fromUtf8(c.line));
            auto *check = tile.findChild<QPushButton *>("update-check");
            auto *restart = tile.findChild<QPushButton *>("update-restart");
            EXPECT_EQ(check->isVisibleTo(&tile), c.check);
            EXPECT_EQ(tile.findChild<ProgressRing *>("update-spinner")->isVisibleTo(&tile), c.spinner);
            EXPECT_EQ(restart->isVisibleTo(&tile), c.restart);
            EXPECT_TRUE(check->isEnabled() && restart->isEnabled());
        }
        finishPending();
    }
}

TEST_F(UpdateTileTest, FollowsTheUpdaterAndItsButtonsCheckAndInstall)
{
    auto updater = updaterIn(UpdateStatus::failed);
    UpdateTile tile(*updater);
    tile.show();
    publish("1.4.1", 38);
    QTest::mouseClick(tile.findChild<QPushButton *>("update-check"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return updater->status() == UpdateStatus::ready; }));
    EXPECT_EQ(tile.findChild<QLabel *>("update-subtitle")->text(), QStringLiteral("Version 1.4.1+38 is ready to install"));
    auto *restart = tile.findChild<QPushButton *>("update-restart");
    ASSERT_TRUE(restart->isVisible());
    EXPECT_EQ(restart->text(), QStringLiteral("Restart to update"));
    QTest::mouseClick(restart, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return exitCode.has_value(); }));
    ASSERT_EQ(launcher->starts.size(), 1);
    EXPECT_EQ(launcher->starts[0].program, updater->installerFile());
}

TEST_F(UpdateTileTest, SpeaksTheLanguageOfTheProgram)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    auto updater = updaterIn(UpdateStatus::ready);
    {
        UpdateTile tile(*updater);
        EXPECT_EQ(tile.findChild<QPushButton *>("update-restart")->text(), QStringLiteral("Neu starten und aktualisieren"));
        EXPECT_EQ(tile.findChild<QLabel *>("update-subtitle")->text(),
                  QStringLiteral("Version 1.4.1+38 ist bereit zur Installation"));
    }
    QLocale::setDefault(previous);
}

} // namespace lumaroq::test
