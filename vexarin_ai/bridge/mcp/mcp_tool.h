#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

namespace lumaroq {

// Whether a tool only reads or changes something; the service asks the user to approve every
// `write` tool's call.
enum class ToolRisk { read, write };

QString toString(ToolRisk risk); // "read" or "write"

// A tool as servers list it: shared by the MCP client, the local files server and the server list
// that the device sends to the service.
struct McpTool {
    QString name;
    QString description;
    Json inputSchema = Json::object(); // a JSON object

    // Reads a tools/list entry: a missing name is empty, a description that is not a text is empty,
    // a schema that is not an object is {"type": "object"}.
    static McpTool fromJson(const Json &j);
};

// How every tool call of every server ends: an ok flag and a text written for the assistant.
// Failures are outcomes too, never exceptions.
struct ToolOutcome {
    bool ok = false;
    QString text;

    static ToolOutcome success(QString text) { return {true, std::move(text)}; }
    static ToolOutcome failure(QString text) { return {false, std::move(text)}; }
};

} // namespace lumaroq
