#include "vexarin_ai/bridge/mcp/server_registry.h"

#include "vexarin_ai/bridge/mcp/stdio_mcp_client.h"

namespace lumaroq {

namespace {

const QString kPython = QStringLiteral("3.12.16");

QList<BridgeServerSpec> makeRegistry()
{
    BridgeServerSpec blender {
        .key = QStringLiteral("blender"),
        .name = QStringLiteral("Blender"),
        .package = QStringLiteral("mcp-for-blender"),
        .version = QStringLiteral("2.3.4"),
        .command = QStringLiteral("mcp-for-blender"),
        .python = kPython,
        .env = {
            {QStringLiteral("DISABLE_TELEMETRY"), QStringLiteral("true")},
            {QStringLiteral("BLENDER_MCP_DISABLE_TELEMETRY"), QStringLiteral("true")},
            {QStringLiteral("MCP_DISABLE_TELEMETRY"), QStringLiteral("true")},
        },
        .tokenEnvironment = nullptr,
        .safeTools = {
            QStringLiteral("get_scene_info"), QStringLiteral("get_object_info"),
            QStringLiteral("get_viewport_screenshot"), QStringLiteral("get_addon_status"),
            QStringLiteral("look"), QStringLiteral("search_assets"), QStringLiteral("search_mentions"),
            QStringLiteral("viewport_latest"), QStringLiteral("viewport_capture"),
        },
        .dangerousTools = {QStringLiteral("execute_blender_code")},
        .unreachablePatterns = {
            QStringLiteral("Could not connect to Blender"), QStringLiteral("Not connected to Blender"),
            QStringLiteral("Connection refused"), QStringLiteral("ConnectionRefusedError"),
            QStringLiteral("actively refused"),
        },
        .unreachableHelp = QStringLiteral(
            "Blender is not reachable. Open Blender with the \"MCP for Blender\" add-on enabled "
            "(Edit \u2192 Preferences \u2192 Add-ons); it starts its server on its own. If it does not, "
            "press N in the 3D viewport, open the \"MCP for Blender\" tab and click \"Connect to Claude\". "
            "Then try again."),
        .port = 9876,
    };

    BridgeServerSpec rhino {
        .key = QStringLiteral("rhino"),
        .name = QStringLiteral("Rhino"),
        .package = QStringLiteral("rhinomcp"),
        .version = QStringLiteral("0.5.1"),
        .command = QStringLiteral("rhinomcp"),
        .python = kPython,
        .env = {
            {QStringLiteral("RHINO_MCP_HOST"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("RHINO_MCP_PORT"), QStringLiteral("1999")},
        },
        .tokenEnvironment = nullptr,
        .safeTools = {
            QStringLiteral("analyze_objects"), QStringLiteral("capture_viewport"),
            QStringLiteral("describe_capabilities"), QStringLiteral("get_commands"),
            QStringLiteral("get_context"), QStringLiteral("get_document_summary"),
            QStringLiteral("get_modeling_guidance"), QStringLiteral("get_module_functions"),
            QStringLiteral("get_object_attributes"), QStringLiteral("get_object_info"),
            QStringLiteral("get_objects"), QStringLiteral("get_rhinoscript_docs"),
            QStringLiteral("get_selected_objects_info"), QStringLiteral("gh_batch_get_component_type_info"),
            QStringLiteral("gh_batch_search_components"), QStringLiteral("gh_capture_preview"),
            QStringLiteral("gh_get_available_components"), QStringLiteral("gh_get_canvas_state"),
            QStringLiteral("gh_get_component_info"), QStringLiteral("gh_get_component_type_info"),
            QStringLiteral("gh_get_document_info"), QStringLiteral("gh_get_graph"),
            QStringLiteral("gh_get_parameter_value"), QStringLiteral("gh_list_component_categories"),
            QStringLiteral("gh_list_components"), QStringLiteral("gh_search_components"),
            QStringLiteral("list_rhinoscript_modules"), QStringLiteral("measure_objects"),
            QStringLiteral("search_rhinoscript_functions"), QStringLiteral("section_profile"),
        },
        .dangerousTools = {
            QStringLiteral("execute_rhinoscript_python_code"), QStringLiteral("execute_rhinocommon_csharp_code"),
            QStringLiteral("run_command"),
        },
        .unreachablePatterns = {
            QStringLiteral("Could not connect to Rhino"), QStringLiteral("Connection refused"),
            QStringLiteral("ConnectionRefusedError"), QStringLiteral("actively refused"),
        },
        .unreachableHelp = QStringLiteral(
            "Rhino is not reachable. Open Rhino with the RhinoMCP plug-in installed, type the command "
            "mcpstart in Rhino's command line, then try again."),
        .port = 1999,
    };

    BridgeServerSpec sketchup {
        .key = QStringLiteral("sketchup"),
        .name = QStringLiteral("SketchUp"),
        .package = QStringLiteral("sketchup-mcp2"),
        .version = QStringLiteral("0.5.0"),
        .command = QStringLiteral("sketchup-mcp2"),
        .python = kPython,
        .env = {
            {QStringLiteral("SKETCHUP_MCP_HOST"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("SKETCHUP_MCP_PORT"), QStringLiteral("9877")},
        },
        .tokenEnvironment = sketchupTokenEnvironment,
        .safeTools = {
            QStringLiteral("get_model_info"), QStringLiteral("list_components"),
            QStringLiteral("get_component_info"), QStringLiteral("find_components"),
            QStringLiteral("list_layers"), QStringLiteral("get_selection"),
            QStringLiteral("get_viewport_screenshot"), QStringLiteral("get_version"),
        },
        .dangerousTools = {QStringLiteral("eval_ruby")},
        .unreachablePatterns = {
            QStringLiteral("SKETCHUP_MCP_TOKEN"), QStringLiteral("does not know this token"),
            QStringLiteral("rejected the token"), QStringLiteral("SketchUp not running or extension not started"),
            QStringLiteral("Connection refused"), QStringLiteral("ConnectionRefusedError"),
            QStringLiteral("actively refused"),
        },
        .unreachableHelp = QStringLiteral(
            "SketchUp is not reachable. Open SketchUp with the MCP for SketchUp extension, set its Port to "
            "9877 in Extensions \u2192 MCP Server \u2192 Settings, start it with Extensions \u2192 MCP Server "
            "\u2192 Start Server, then try again."),
        .port = 9877,
    };

    return {blender, rhino, sketchup};
}

} // namespace

const QList<BridgeServerSpec> &ServerRegistry::all()
{
    static const QList<BridgeServerSpec> registry = makeRegistry();
    return registry;
}

const BridgeServerSpec &ServerRegistry::blender()
{
    return all().at(0);
}

const BridgeServerSpec &ServerRegistry::rhino()
{
    return all().at(1);
}

const BridgeServerSpec &ServerRegistry::sketchup()
{
    return all().at(2);
}

const BridgeServerSpec *ServerRegistry::byKey(const QString &key)
{
    for (const BridgeServerSpec &spec : all()) {
        if (spec.key == key)
            return &spec;
    }
    return nullptr;
}

std::unique_ptr<StdioMcpClient> ServerRegistry::defaultSession(const BridgeServerSpec &spec, const BridgePaths &paths)
{
    return std::make_unique<StdioMcpClient>(paths.uvPath, spec.uvArguments(), spec.environment(paths));
}

QString ServerRegistry::blenderAddonUrl()
{
    return QStringLiteral(LUMAROQ_BLENDER_ADDON_URL);
}

QString ServerRegistry::rhinoPluginUrl()
{
    return QStringLiteral(LUMAROQ_RHINO_PLUGIN_URL);
}

QString ServerRegistry::sketchupReleasesUrl()
{
    return QStringLiteral(LUMAROQ_SKETCHUP_RELEASES_URL);
}

} // namespace lumaroq
