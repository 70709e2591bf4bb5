#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumaroq {

namespace markdown {
class InlineParser;
}

struct MarkdownAttribute {
    std::string_view name;
    std::string_view value;
    bool operator==(const MarkdownAttribute &) const = default;
};

// The element names the parser makes, as small numbers; names that custom syntaxes bring are numbered from
// FirstCustom on as they first appear.
enum class MarkdownTag : uint16_t {
    Text, Document, Paragraph, H1, H2, H3, H4, H5, H6, ThematicBreak, Pre, Code, Html, BlockQuote, OrderedList,
    BulletList, ListItem, Table, TableHead, TableBody, TableRow, TableHeaderCell, TableCell, Footnote, Footnotes,
    Emphasis, Strong, Strikethrough, Link, Image, LineBreak, FootnoteRef, HtmlInline, Math, Cite, FirstCustom
};

// One node of a parsed markdown tree: an element (a tag with attributes and either children or a text of its
// own) or, with an empty tag, a run of text. Element names follow HTML where HTML has one ("p", "h2", "pre",
// "code", "a", "img", "table" ...); the extensions add "math", "cite", "footnote-ref" and the raw "html" block.
//
// A node is a small value (32 bytes: trees of long answers hold hundreds of thousands) that views storage it
// does not own: the MarkdownArena of its parse (text slices of the parsed source, decoded text, attribute and
// child arrays) or string literals. Nodes are copied freely and never destroyed one by one.
class MarkdownNode {
public:
    MarkdownNode() = default;
    static MarkdownNode element(MarkdownTag tag)
    {
        MarkdownNode n;
        n.m_tag = uint16_t(tag);
        return n;
    }
    // By name: one of the parser's own names, or a custom one (numbered on first use, for the whole process).
    static MarkdownNode element(std::string_view tag) { return element(tagOf(tag)); }
    static MarkdownNode textNode(std::string_view text)
    {
        MarkdownNode n;
        n.setText(text);
        return n;
    }
    static MarkdownTag tagOf(std::string_view name);
    static std::string_view nameOf(MarkdownTag tag);

    bool isText() const { return m_tag == 0; }
    MarkdownTag tagId() const { return MarkdownTag(m_tag); }
    std::string_view tag() const { return nameOf(MarkdownTag(m_tag)); }
    // The text of a text node, and the literal content of leaf elements ("code", "math", "cite", "html").
    std::string_view text() const
    {
        return hasChildren() ? std::string_view() : std::string_view(static_cast<const char *>(m_data), m_size);
    }
    std::span<const MarkdownNode> children() const
    {
        return hasChildren() ? std::span<const MarkdownNode>(static_cast<const MarkdownNode *>(m_data), m_size)
                             : std::span<const MarkdownNode>();
    }
    std::span<const MarkdownAttribute> attributes() const { return {m_attributes, attributeCount()}; }
    // Source lines (from 0) of a block element; -1 for inline nodes.
    int firstLine() const { return m_firstLine; }
    int lastLine() const { return m_lastLine; }

    void setTag(MarkdownTag tag) { m_tag = uint16_t(tag); }
    // An element holds text or children: setting one drops the other.
    void setText(std::string_view text)
    {
        m_data = text.data();
        m_size = uint32_t(text.size());
        m_bits &= kCountMask;
    }
    void setChildren(const MarkdownNode *children, size_t count)
    {
        m_data = children;
        m_size = uint32_t(count);
        m_bits |= kChildrenBit;
    }
    void setAttributes(const MarkdownAttribute *attributes, size_t count)
    {
        m_attributes = attributes;
        m_bits = uint16_t((m_bits & kChildrenBit) | (count & kCountMask));
    }
    void setLines(int first, int last)
    {
        m_firstLine = first;
        m_lastLine = last;
    }

    // The attribute's value, or nullptr when the element has none of that name.
    const std::string_view *attribute(std::string_view name) const;
    // The text of this node and all its descendants, in order.
    std::string textContent() const;
    // Deep comparison: tags, texts, attributes, source lines and children.
    bool operator==(const MarkdownNode &other) const;

    // The most attributes a node can hold.
    static constexpr size_t kMaxAttributes = 0x7FFF;

private:
    // Inline nodes have no source lines: while the inline parser links its nodes, it keeps their first and last
    // child there.
    friend class markdown::InlineParser;
    static constexpr uint16_t kChildrenBit = 0x8000;
    static constexpr uint16_t kCountMask = 0x7FFF;
    bool hasChildren() const { return (m_bits & kChildrenBit) != 0; }
    size_t attributeCount() const { return m_bits & kCountMask; }

    const void *m_data = nullptr;
    const MarkdownAttribute *m_attributes = nullptr;
    uint32_t m_size = 0;
    uint16_t m_tag = 0;
    // The attribute count, and whether m_data holds children.
    uint16_t m_bits = 0;
    int32_t m_firstLine = -1;
    int32_t m_lastLine = -1;
};

static_assert(sizeof(MarkdownNode) == 32);

} // namespace lumaroq
