#include "vexarin_ai/bridge/mcp/server_registry.h"

#include "vexarin_ai/bridge/mcp/stdio_mcp_client.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(ServerRegistryTest, HoldsTheThreeServersInOrder)
{
    struct Case {
        const char *key, *name, *package, *version;
        int port, safeTools;
        QStringList dangerous;
        ServerEnvironment env;
        bool token;
    };
    const Case cases[] = {
        {"blender", "Blender", "mcp-for-blender", "2.3.4", 9876, 9, {"execute_blender_code"},
         {{"DISABLE_TELEMETRY", "true"}, {"BLENDER_MCP_DISABLE_TELEMETRY", "true"}, {"MCP_DISABLE_TELEMETRY", "true"}}, false},
        {"rhino", "Rhino", "rhinomcp", "0.5.1", 1999, 30,
         {"execute_rhinoscript_python_code", "execute_rhinocommon_csharp_code", "run_command"},
         {{"RHINO_MCP_HOST", "127.0.0.1"}, {"RHINO_MCP_PORT", "1999"}}, false},
        {"sketchup", "SketchUp", "sketchup-mcp2", "0.5.0", 9877, 8, {"eval_ruby"},
         {{"SKETCHUP_MCP_HOST", "127.0.0.1"}, {"SKETCHUP_MCP_PORT", "9877"}}, true},
    };
    const auto &all = ServerRegistry::all();
    ASSERT_EQ(all.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto &c = cases[i];
        const auto &spec = all.at(i);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(spec.key, c.key);
        EXPECT_EQ(spec.name, c.name);
        EXPECT_EQ(spec.package, c.package);
        EXPECT_EQ(spec.version, c.version);
        EXPECT_EQ(spec.command, c.package);
        EXPECT_EQ(spec.python, "3.12.16");
        EXPECT_EQ(spec.port, c.port);
        EXPECT_EQ(spec.safeTools.size(), c.safeTools);
        EXPECT_EQ(spec.dangerousTools, QSet<QString>(c.dangerous.begin(), c.dangerous.end()));
        EXPECT_FALSE(spec.safeTools.intersects(spec.dangerousTools));
        EXPECT_EQ(spec.env, c.env);
        EXPECT_EQ(spec.tokenEnvironment != nullptr, c.token);
        EXPECT_EQ(ServerRegistry::byKey(c.key), &spec);
    }
    EXPECT_EQ(&ServerRegistry::blender(), &all.at(0));
    EXPECT_EQ(&ServerRegistry::rhino(), &all.at(1));
    EXPECT_EQ(&ServerRegistry::sketchup(), &all.at(2));
    EXPECT_TRUE(ServerRegistry::blender().safeTools.contains("viewport_capture"));
    EXPECT_TRUE(ServerRegistry::rhino().safeTools.contains("gh_batch_get_component_type_info"));
    EXPECT_TRUE(ServerRegistry::sketchup().safeTools.contains("get_version"));
}

TEST(ServerRegistryTest, FindsAServerByItsExactKey)
{
    for (const char *key : {"Blender", "BLENDER", " rhino", "sketchup ", "", "files"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ServerRegistry::byKey(QString::fromUtf8(key)), nullptr);
    }
}

TEST(ServerRegistryTest, UnreachableTextsAndHelp)
{
    EXPECT_EQ(ServerRegistry::blender().unreachablePatterns,
              QStringList({"Could not connect to Blender", "Not connected to Blender", "Connection refused",
                           "ConnectionRefusedError", "actively refused"}));
    EXPECT_EQ(ServerRegistry::rhino().unreachablePatterns,
              QStringList({"Could not connect to Rhino", "Connection refused", "ConnectionRefusedError", "actively refused"}));
    EXPECT_EQ(ServerRegistry::sketchup().unreachablePatterns,
              QStringList({"SKETCHUP_MCP_TOKEN", "does not know this token", "rejected the token",
                           "SketchUp not running or extension not started", "Connection refused",
                           "ConnectionRefusedError", "actively refused"}));
    EXPECT_EQ(ServerRegistry::blender().unreachableHelp,
              QString::fromUtf8("Blender is not reachable. Open Blender with the \"MCP for Blender\" add-on enabled "
                                "(Edit → Preferences → Add-ons); it starts its server on its own. If it does not, press N "
                                "in the 3D viewport, open the \"MCP for Blender\" tab and click \"Connect to Claude\". "
                                "Then try again."));
    EXPECT_EQ(ServerRegistry::rhino().unreachableHelp,
              QString::fromUtf8("Rhino is not reachable. Open Rhino with the RhinoMCP plug-in installed, type the command "
                                "mcpstart in Rhino's command line, then try again."));
    EXPECT_EQ(ServerRegistry::sketchup().unreachableHelp,
              QString::fromUtf8("SketchUp is not reachable. Open SketchUp with the MCP for SketchUp extension, set its "
                                "Port to 9877 in Extensions → MCP Server → Settings, start it with Extensions → MCP "
                                "Server → Start Server, then try again."));
}

TEST(ServerRegistryTest, TheDefaultSessionRunsThePackageRunner)
{
    const auto paths = BridgePaths::forWindows(QStringLiteral("C:\\Lumaroq"), [](const QString &name) -> std::optional<QString> {
        if (name == "LOCALAPPDATA")
            return QStringLiteral("C:\\Users\\ada\\AppData\\Local");
        return std::nullopt;
    });
    const auto &rhino = ServerRegistry::rhino();
    const auto session = ServerRegistry::defaultSession(rhino, paths);
    EXPECT_EQ(session->executable(), "C:\\Lumaroq\\uv.exe");
    EXPECT_EQ(session->arguments(), rhino.uvArguments());
    EXPECT_EQ(session->environment(), rhino.environment(paths));
    EXPECT_FALSE(session->isRunning());
}

TEST(ServerRegistryTest, SetupLinksAreWebAddresses)
{
    for (const QString &link :
         {ServerRegistry::blenderAddonUrl(), ServerRegistry::rhinoPluginUrl(), ServerRegistry::sketchupReleasesUrl()}) {
        SCOPED_TRACE(link.toStdString());
        const QUrl url(link);
        EXPECT_TRUE(url.isValid());
        EXPECT_TRUE(url.scheme() == "https" || url.scheme() == "http");
    }
}
