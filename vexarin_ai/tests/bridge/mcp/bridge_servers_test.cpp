#include "vexarin_ai/bridge/mcp/bridge_servers.h"

#include "vexarin_ai/bridge/mcp/server_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

BridgePaths windowsPaths()
{
    return BridgePaths::forWindows(QStringLiteral("C:\\Lumaroq"), [](const QString &name) -> std::optional<QString> {
        if (name == "LOCALAPPDATA")
            return QStringLiteral("C:\\Users\\ada\\AppData\\Local");
        return std::nullopt;
    });
}

const QString kToken = QStringLiteral("0123456789abcdefABCDEF0123456789abcdef0123456789ABCDEF0123456789");

} // namespace

TEST(BridgeServerSpecTest, RunnerArguments)
{
    struct Case {
        const BridgeServerSpec &spec;
        QStringList arguments;
    };
    const Case cases[] = {
        {ServerRegistry::blender(),
         {"tool", "run", "--no-config", "--python", "3.12.16", "--from", "mcp-for-blender==2.3.4", "mcp-for-blender"}},
        {ServerRegistry::rhino(), {"tool", "run", "--no-config", "--python", "3.12.16", "--from", "rhinomcp==0.5.1", "rhinomcp"}},
        {ServerRegistry::sketchup(),
         {"tool", "run", "--no-config", "--python", "3.12.16", "--from", "sketchup-mcp2==0.5.0", "sketchup-mcp2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spec.key.toStdString());
        EXPECT_EQ(c.spec.uvArguments(), c.arguments);
    }
}

TEST(BridgeServerSpecTest, Environment)
{
    const ServerEnvironment runner = {
        {"UV_CACHE_DIR", "C:\\Users\\ada\\AppData\\Local\\Lumaroq\\uv\\cache"},
        {"UV_PYTHON_INSTALL_DIR", "C:\\Users\\ada\\AppData\\Local\\Lumaroq\\uv\\python"},
        {"UV_PYTHON_PREFERENCE", "only-managed"},
        {"UV_NO_PROGRESS", "1"},
        {"PYTHONIOENCODING", "utf-8"},
    };
    for (const auto &spec : ServerRegistry::all()) {
        SCOPED_TRACE(spec.key.toStdString());
        ServerEnvironment expected = runner;
        expected.insert(spec.env);
        // No APPDATA: SketchUp runs without its token.
        EXPECT_EQ(spec.environment(windowsPaths()), expected);
    }

    // Later entries replace earlier ones: the server's own over the runner's, the token's over both.
    BridgeServerSpec custom = ServerRegistry::blender();
    custom.env = {{"UV_NO_PROGRESS", "0"}, {"SHARED", "env"}};
    custom.tokenEnvironment = [](const BridgePaths &) -> ServerEnvironment { return {{"SHARED", "token"}}; };
    const auto environment = custom.environment(windowsPaths());
    EXPECT_EQ(environment.value("UV_NO_PROGRESS"), "0");
    EXPECT_EQ(environment.value("SHARED"), "token");
    EXPECT_EQ(environment.size(), 6);
}

TEST(BridgeServerSpecTest, DangerousToolsAndUnreachableErrors)
{
    const auto &blender = ServerRegistry::blender();
    const auto &rhino = ServerRegistry::rhino();
    const auto &sketchup = ServerRegistry::sketchup();
    EXPECT_TRUE(blender.isDangerous("execute_blender_code"));
    EXPECT_FALSE(blender.isDangerous("get_scene_info"));
    EXPECT_FALSE(blender.isDangerous("eval_ruby"));
    EXPECT_TRUE(rhino.isDangerous("run_command"));
    EXPECT_TRUE(sketchup.isDangerous("eval_ruby"));

    struct Case {
        const char *text;
        bool blender, rhino, sketchup;
    };
    const Case cases[] = {
        {"[WinError 10061] No connection could be made because the target machine actively refused it", true, true, true},
        {"Error: Connection refused (port 9876)", true, true, true},
        {"error: connection refused", false, false, false},
        {"Could not connect to Blender. Is the add-on running?", true, false, false},
        {"Could not connect to Rhino", false, true, false},
        {"SKETCHUP_MCP_TOKEN is not set", false, false, true},
        {"The extension rejected the token", false, false, true},
        {"All good", false, false, false},
        {"", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(blender.isUnreachableError(QString::fromUtf8(c.text)), c.blender);
        EXPECT_EQ(rhino.isUnreachableError(QString::fromUtf8(c.text)), c.rhino);
        EXPECT_EQ(sketchup.isUnreachableError(QString::fromUtf8(c.text)), c.sketchup);
    }
}

TEST(BridgeServerSpecTest, SketchupTokenFile)
{
    struct Case {
        const char *why;
        std::optional<QByteArray> content; // none: no file
        bool gives;
    };
    const Case cases[] = {
        {"64 digits and a line break", (kToken + QStringLiteral("\r\n")).toUtf8(), true},
        {"surrounded by blanks", (QStringLiteral("  ") + kToken + QStringLiteral(" \n")).toUtf8(), true},
        {"63 digits", kToken.left(63).toUtf8(), false},
        {"65 digits", (kToken + QStringLiteral("a")).toUtf8(), false},
        {"a blank inside", (kToken.left(32) + QStringLiteral(" ") + kToken.mid(32)).toUtf8(), false},
        {"a letter that is no hexadecimal digit", (kToken.left(63) + QStringLiteral("g")).toUtf8(), false},
        {"an empty file", QByteArray(), false},
        {"no file", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir roaming;
        ASSERT_TRUE(roaming.isValid());
        if (c.content) {
            ASSERT_TRUE(QDir(roaming.path()).mkdir(QStringLiteral("MCPforSketchUp")));
            QFile file(roaming.filePath(QStringLiteral("MCPforSketchUp/auth_token")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        BridgePaths paths = BridgePaths::forLinux(QStringLiteral("/opt/lumaroq"), [](const QString &) { return std::nullopt; });
        paths.appData = roaming.path();
        const auto environment = sketchupTokenEnvironment(paths);
        if (c.gives)
            EXPECT_EQ(environment, ServerEnvironment({{"SKETCHUP_MCP_TOKEN", kToken}}));
        else
            EXPECT_TRUE(environment.isEmpty());
        // The SketchUp server reads the file whenever its environment is built.
        EXPECT_EQ(ServerRegistry::sketchup().environment(paths).contains("SKETCHUP_MCP_TOKEN"), c.gives);
    }

    // Without a roaming folder, or with an empty one, nothing is read.
    BridgePaths paths = BridgePaths::forLinux(QStringLiteral("/opt/lumaroq"), [](const QString &) { return std::nullopt; });
    EXPECT_TRUE(sketchupTokenEnvironment(paths).isEmpty());
    paths.appData = QString();
    EXPECT_TRUE(sketchupTokenEnvironment(paths).isEmpty());
    // A folder where the file should be is a failure to read, and gives nothing.
    QTemporaryDir roaming;
    ASSERT_TRUE(QDir(roaming.path()).mkpath(QStringLiteral("MCPforSketchUp/auth_token")));
    paths.appData = roaming.path();
    EXPECT_TRUE(sketchupTokenEnvironment(paths).isEmpty());
}
