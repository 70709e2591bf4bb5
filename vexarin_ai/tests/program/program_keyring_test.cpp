#include "vexarin_ai/tests/program/program_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace lumaroq::test {
namespace {

// A session bus on which no keyring answers and none can be started: the machine of a user
// without a desktop session.
struct ProgramWithoutKeyringTest : ProgramFixture {
    QTemporaryDir busFolder;
    QProcess bus;

    devservice::AccountConfig accounts() override
    {
        devservice::AccountConfig config;
        config.accounts.push_back({.email = "ada@example.org", .password = "correct horse 1952", .name = "Ada"});
        return config;
    }

    void SetUp() override
    {
        ASSERT_TRUE(busFolder.isValid());
        const QString config = busFolder.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No service folder: nothing on this bus can be activated.
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(busFolder.path()).toUtf8());
        file.close();
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForStarted());
        ASSERT_TRUE(bus.waitForReadyRead(20000));
        const QByteArray address = bus.readLine().trimmed();
        ASSERT_FALSE(address.isEmpty());
        // Read by the keyring's client when it first connects, which the program's first store
        // access does.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        ProgramFixture::SetUp();
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        bus.kill();
        bus.waitForFinished();
    }

    // Every file under the folder that holds the text.
    static QStringList filesHolding(const QString &folder, const QByteArray &text)
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.size() < 64 * 1024 * 1024 && file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                found.append(file.fileName());
        }
        return found;
    }
};

} // namespace

TEST_F(ProgramWithoutKeyringTest, SigningInSaysTheKeyringIsMissingAndKeepsTheSignInNowhere)
{
    ASSERT_TRUE(type(QStringLiteral("vexarin-auth-email"), QStringLiteral("ada@example.org")));
    ASSERT_TRUE(type(QStringLiteral("vexarin-auth-password"), QStringLiteral("correct horse 1952")));
    ASSERT_TRUE(click(QStringLiteral("vexarin-auth-submit")));

    QLabel *message = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        message = find<QLabel>(QStringLiteral("vexarin-auth-message-text"));
        return message && !message->text().isEmpty();
    }, 20s));
    EXPECT_TRUE(message->text().contains(QStringLiteral("keyring"))) << message->text().toStdString();
    EXPECT_FALSE(find(QStringLiteral("composer-input"))) << "still signed out";
    EXPECT_FALSE(requestsTo("POST", "/api/vexarin/auth/").empty()) << "the service was asked";

    // The credential's stored form names its token; neither it nor the password was kept in the
    // clear anywhere the program writes (the test's home is its own).
    const QStringList places = {QDir::homePath(),
                                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)};
    for (const QString &place : places) {
        SCOPED_TRACE(place.toStdString());
        EXPECT_EQ(filesHolding(place, "access_token"), QStringList());
        EXPECT_EQ(filesHolding(place, "correct horse 1952"), QStringList());
    }
}

} // namespace lumaroq::test
