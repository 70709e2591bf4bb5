#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumaroq {

// One node of a parsed markdown tree: an element (a tag with attributes and children) or, with an empty tag, a run
// of text. Element names follow HTML where HTML has one ("p", "h2", "pre", "code", "a", "img", "table" ...); the
// extensions add "math", "cite", "footnote-ref" and the raw "html" block.
struct MarkdownNode {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<MarkdownNode> children;
    // The text of a text node, and the literal content of leaf elements ("code", "math", "cite", "html").
    std::string text;
    // Source lines (from 0) of a block element; -1 for inline nodes.
    int firstLine = -1;
    int lastLine = -1;

    static MarkdownNode element(std::string tag) { MarkdownNode n; n.tag = std::move(tag); return n; }
    static MarkdownNode textNode(std::string text) { MarkdownNode n; n.text = std::move(text); return n; }

    bool isText() const { return tag.empty(); }
    // The attribute's value, or nullptr when the element has none of that name.
    const std::string *attribute(std::string_view name) const;
    void setAttribute(std::string name, std::string value);
    // The text of this node and all its descendants, in order.
    std::string textContent() const;
    bool operator==(const MarkdownNode &other) const = default;
};

} // namespace lumaroq
