#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The executable alone, without its data folder.
TEST(VexarinAiRunnerTest, EndsWithOneAndSaysSoWhenTheApplicationLibraryIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("vexarin_ai"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RUNNER_PATH), copy));

    QProcess runner;
    runner.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }());
    runner.start(copy, {});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 1);
    const QString error = QString::fromUtf8(runner.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral("cannot load the application library"))) << error.toStdString();
    EXPECT_TRUE(error.contains(dir.filePath(QStringLiteral("data/app")))) << error.toStdString();
}
