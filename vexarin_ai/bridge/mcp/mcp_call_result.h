#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

namespace lumaroq {

// What a tools/call gave: its parts as one text, and whether the server marked it as an error.
struct McpCallResult {
    QString text;
    bool isError = false;

    // Text parts as they are, every other part as "[non-text content omitted]", joined with line
    // feeds; isError only for the JSON value true. A result that is not an object is empty.
    static McpCallResult fromJson(const Json &result);
};

} // namespace lumaroq
