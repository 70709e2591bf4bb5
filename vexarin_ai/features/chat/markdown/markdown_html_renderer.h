#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_node.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"

#include <string>

namespace lumaroq {

// Renders a parsed tree as HTML in the reference form of CommonMark, to compare the parser with the reference
// examples. Raw HTML blocks and inline HTML pass through unchanged, so its output is not for display.
class MarkdownHtmlRenderer {
public:
    static std::string render(const MarkdownDocument &document);
    static std::string render(const MarkdownNode &node);
};

} // namespace lumaroq
