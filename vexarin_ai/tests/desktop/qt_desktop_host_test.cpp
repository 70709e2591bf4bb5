#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The host against a real session bus, notification daemon, tray host and X server, in a process
// of its own (scripts/with-session.sh gives it a private bus and X server).
TEST(QtDesktopHostTest, ShowsItsTrayMenuAndANotificationOnARealSession)
{
    for (const char *tool : {"dunst", "dunstctl", "dbus-run-session", "Xvfb"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is missing: the desktop host needs a real session to be tested";
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(LUMAROQ_SOURCE_DIR "/scripts/with-session.sh"),
                {QStringLiteral("--xvfb"), QStringLiteral(LUMAROQ_DESKTOP_HOST_PROBE)});
    ASSERT_TRUE(probe.waitForStarted());
    if (!probe.waitForFinished(90000)) {
        probe.kill();
        probe.waitForFinished();
    }
    const QString output = QString::fromUtf8(probe.readAll());
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("FAIL"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("OK the daemon shows the notification"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("OK tray menu: Open, New chat, separator, Quit"))) << output.toStdString();
}

} // namespace
