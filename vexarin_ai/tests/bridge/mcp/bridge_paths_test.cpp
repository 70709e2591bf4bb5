#include "vexarin_ai/bridge/mcp/bridge_paths.h"

#include <QCoreApplication>
#include <QMap>

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

BridgePaths::Lookup variables(QMap<QString, QString> values)
{
    return [values](const QString &name) -> std::optional<QString> {
        if (!values.contains(name))
            return std::nullopt;
        return values.value(name);
    };
}

} // namespace

TEST(BridgePathsTest, WindowsFolders)
{
    const QString exe = QStringLiteral("C:\\Program Files\\Lumaroq");
    struct Case {
        const char *why;
        QMap<QString, QString> environment;
        QString dataDir;
        std::optional<QString> appData;
    };
    const Case cases[] = {
        {"the local application data folder",
         {{"LOCALAPPDATA", "D:\\Local"}, {"USERPROFILE", "C:\\Users\\ada"}, {"APPDATA", "C:\\Users\\ada\\AppData\\Roaming"}},
         "D:\\Local\\Lumaroq\\uv", QStringLiteral("C:\\Users\\ada\\AppData\\Roaming")},
        {"without LOCALAPPDATA, below the user's profile", {{"USERPROFILE", "C:\\Users\\ada"}},
         "C:\\Users\\ada\\AppData\\Local\\Lumaroq\\uv", std::nullopt},
        {"a LOCALAPPDATA that is empty counts as not set", {{"LOCALAPPDATA", ""}, {"USERPROFILE", "C:\\Users\\ada"}},
         "C:\\Users\\ada\\AppData\\Local\\Lumaroq\\uv", std::nullopt},
        {"without either, beside the program", {}, "C:\\Program Files\\Lumaroq\\AppData\\Local\\Lumaroq\\uv", std::nullopt},
        {"an empty APPDATA is kept as it is", {{"APPDATA", ""}}, "C:\\Program Files\\Lumaroq\\AppData\\Local\\Lumaroq\\uv",
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto paths = BridgePaths::forWindows(exe, variables(c.environment));
        EXPECT_EQ(paths.uvPath, "C:\\Program Files\\Lumaroq\\uv.exe");
        EXPECT_EQ(paths.dataDir, c.dataDir);
        EXPECT_EQ(paths.appData, c.appData);
        EXPECT_EQ(paths.join(paths.dataDir, QStringLiteral("cache")), c.dataDir + QStringLiteral("\\cache"));
    }
}

TEST(BridgePathsTest, LinuxFolders)
{
    const QString exe = QStringLiteral("/opt/lumaroq");
    struct Case {
        const char *why;
        QMap<QString, QString> environment;
        QString dataDir;
        std::optional<QString> appData;
    };
    const Case cases[] = {
        {"the data and configuration homes", {{"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/config"}, {"HOME", "/home/ada"}},
         "/data/Lumaroq/uv", QStringLiteral("/config")},
        {"below the home folder", {{"HOME", "/home/ada"}}, "/home/ada/.local/share/Lumaroq/uv",
         QStringLiteral("/home/ada/.config")},
        {"empty variables count as not set", {{"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", "/home/ada"}},
         "/home/ada/.local/share/Lumaroq/uv", QStringLiteral("/home/ada/.config")},
        {"without a home, beside the program", {}, "/opt/lumaroq/.local/share/Lumaroq/uv", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto paths = BridgePaths::forLinux(exe, variables(c.environment));
        EXPECT_EQ(paths.uvPath, "/opt/lumaroq/uv");
        EXPECT_EQ(paths.dataDir, c.dataDir);
        EXPECT_EQ(paths.appData, c.appData);
        EXPECT_EQ(paths.join(paths.dataDir, QStringLiteral("cache")), c.dataDir + QStringLiteral("/cache"));
    }
}

TEST(BridgePathsTest, TheRunningProgramsPaths)
{
    const auto paths = BridgePaths::current();
    EXPECT_EQ(paths.uvPath, QCoreApplication::applicationDirPath() + QStringLiteral("/uv"));
    EXPECT_TRUE(paths.dataDir.endsWith(QStringLiteral("/Lumaroq/uv"))) << paths.dataDir.toStdString();
}
