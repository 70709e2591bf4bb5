#include "platform/secure_storage/secure_storage.h"

#include "testing/async_test.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/session/vexarin_session.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumaroq::test::await;

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

ProbeRun runProbe(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(LUMAROQ_SECURE_STORAGE_PROBE), args);
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    return {probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1,
            QString::fromUtf8(probe.readAllStandardOutput() + probe.readAllStandardError())};
}

QStringList credentialArgs(const char *command, const QString &account)
{
    return {QString::fromLatin1(command), account, QStringLiteral("access-") + account,
            QStringLiteral("refresh-") + account, QStringLiteral("1767225600123")};
}

QCoro::Task<> finished(VexarinSharedFuture<void> future)
{
    co_await future;
}

} // namespace

TEST(SecureStorageTest, KeepsTextsByKey)
{
    auto storage = lumaroq::createSecureStorage(QStringLiteral("LumaroqTest"));
    struct Case { const char *why; QString key; QString value; };
    const Case cases[] = {
        {"a plain text", QStringLiteral("test.plain"), QStringLiteral("hello")},
        {"text beyond Latin-1", QStringLiteral("test.unicode"), QStringLiteral("m\u00FCde \u0645\u0631\u062D\u0628\u0627 \U0001F511")},
        {"a JSON object", QStringLiteral("test.json"), QStringLiteral(R"({"access_token":"a","expires_at":"2026-01-01T00:00:00.000Z"})")},
        {"a long text", QStringLiteral("test.long"), QString(20000, QLatin1Char('x'))},
    };
    for (const auto &c : cases)
        await(storage->write(c.key, c.value));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(await(storage->read(c.key)), std::optional<QString>(c.value));
    }

    await(storage->write(QStringLiteral("test.plain"), QStringLiteral("replaced")));
    EXPECT_EQ(await(storage->read(QStringLiteral("test.plain"))), std::optional<QString>(QStringLiteral("replaced")));

    await(storage->remove(QStringLiteral("test.plain")));
    EXPECT_EQ(await(storage->read(QStringLiteral("test.plain"))), std::nullopt);
    EXPECT_NO_THROW(await(storage->remove(QStringLiteral("test.plain")))) << "deleting an absent key succeeds";
    EXPECT_EQ(await(storage->read(QStringLiteral("test.never-written"))), std::nullopt);

    // Entries of another service are apart.
    auto other = lumaroq::createSecureStorage(QStringLiteral("LumaroqOther"));
    EXPECT_EQ(await(other->read(QStringLiteral("test.json"))), std::nullopt);
}

TEST(SecureStorageTest, CredentialSurvivesTheProcess)
{
    const ProbeRun writer = runProbe(credentialArgs("sign-in", QStringLiteral("ada")));
    ASSERT_EQ(writer.exitCode, 0) << writer.output.toStdString();

    const ProbeRun reader = runProbe(credentialArgs("restore", QStringLiteral("ada")));
    EXPECT_EQ(reader.exitCode, 0) << reader.output.toStdString();
    EXPECT_TRUE(reader.output.contains(QStringLiteral("VexarinCredential(account: ada): as stored")))
        << reader.output.toStdString();
    EXPECT_FALSE(reader.output.contains(QStringLiteral("access-ada"))) << "tokens never reach the output";

    // This process reads the same entry through the same keyring.
    VexarinSession session({.store = std::make_shared<VexarinSecureStore>(lumaroq::createSecureStorage())});
    await(session.restore());
    ASSERT_TRUE(session.credential());
    EXPECT_EQ(session.credential()->accountId, std::optional<QString>(QStringLiteral("ada")));

    // A sign-out here deletes it for the next process too.
    await(finished(session.signOut()));
    EXPECT_EQ(runProbe(credentialArgs("restore", QStringLiteral("ada"))).exitCode, 4);
}

TEST(SecureStorageTest, FailsWithoutSecretServiceAndKeepsNothingInTheClear)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    struct Case { const char *command; int exitCode; };
    const Case cases[] = {{"sign-in", 2}, {"restore", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const ProbeRun run = runProbe(credentialArgs(c.command, QStringLiteral("bob")), env);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("access-bob"))) << "a failure never names the secret";
    }

    QStringList files;
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
}
