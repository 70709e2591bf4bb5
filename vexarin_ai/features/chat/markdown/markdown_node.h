#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumaroq {

struct MarkdownAttribute {
    std::string_view name;
    std::string_view value;
    bool operator==(const MarkdownAttribute &) const = default;
};

// One node of a parsed markdown tree: an element (a tag with attributes and children) or, with an empty tag, a run
// of text. Element names follow HTML where HTML has one ("p", "h2", "pre", "code", "a", "img", "table" ...); the
// extensions add "math", "cite", "footnote-ref" and the raw "html" block.
//
// A node is a small value that views storage it does not own: the MarkdownArena of its parse (text slices of the
// parsed source, decoded text, attribute and child arrays) or string literals. Nodes are copied freely and never
// destroyed one by one.
struct MarkdownNode {
    std::string_view tag;
    // The text of a text node, and the literal content of leaf elements ("code", "math", "cite", "html").
    std::string_view text;
    const MarkdownAttribute *attributeData = nullptr;
    const MarkdownNode *childData = nullptr;
    uint32_t attributeCount = 0;
    uint32_t childCount = 0;
    // Source lines (from 0) of a block element; -1 for inline nodes.
    int firstLine = -1;
    int lastLine = -1;

    static MarkdownNode element(std::string_view tag) { MarkdownNode n; n.tag = tag; return n; }
    static MarkdownNode textNode(std::string_view text) { MarkdownNode n; n.text = text; return n; }

    bool isText() const { return tag.empty(); }
    std::span<const MarkdownNode> children() const { return {childData, childCount}; }
    std::span<const MarkdownAttribute> attributes() const { return {attributeData, attributeCount}; }
    // The attribute's value, or nullptr when the element has none of that name.
    const std::string_view *attribute(std::string_view name) const;
    // The text of this node and all its descendants, in order.
    std::string textContent() const;
    // Deep comparison: tags, texts, attributes, source lines and children.
    bool operator==(const MarkdownNode &other) const;
};

} // namespace lumaroq
