#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_block_parser.h"
#include "vexarin_ai/features/chat/markdown/markdown_node.h"
#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumaroq {

// The parsed form of one markdown text: its top-level blocks and the footnotes they reference.
class MarkdownDocument {
public:
    const std::vector<std::shared_ptr<const MarkdownNode>> &blocks() const { return m_blocks; }
    // "footnote" elements (attributes "label", "number", "references") in the order of their first reference;
    // definitions that nothing references are left out.
    const std::vector<MarkdownNode> &footnotes() const { return m_footnotes; }
    // The whole tree: a "document" element holding the blocks and, when there are footnotes, a "footnotes" one.
    MarkdownNode tree() const;
    // How many leading top-level blocks were taken over from the previous parse of a shorter text.
    size_t reusedBlocks() const { return m_reused; }

private:
    friend class MarkdownParser;
    struct Top {
        int startLine = 0;
        std::shared_ptr<const MarkdownNode> node; // null for a footnote definition
        std::vector<std::string> lookedUp;
        std::vector<std::string> footnoteRefs;
        std::string footnoteLabel;
        std::shared_ptr<const MarkdownNode> footnote;
    };

    std::string m_text;
    std::vector<Top> m_tops;
    std::vector<markdown::ReferenceDefinition> m_references;
    std::vector<std::shared_ptr<const MarkdownNode>> m_blocks;
    std::vector<MarkdownNode> m_footnotes;
    size_t m_reused = 0;
};

// CommonMark with the extensions of its set. Parsing a text that extends an earlier one (a streamed answer)
// reuses that parse's finished blocks and parses only the open tail again.
class MarkdownParser {
public:
    explicit MarkdownParser(MarkdownExtensionSet set = {});

    MarkdownDocument parse(std::string_view text) const;
    MarkdownDocument parse(std::string_view text, const MarkdownDocument &previous) const;
    MarkdownDocument parse(const QString &text) const;

    const MarkdownExtensionSet &extensionSet() const { return m_set; }

private:
    MarkdownDocument build(std::string_view text, const MarkdownDocument *previous, size_t reuse) const;

    MarkdownExtensionSet m_set;
};

} // namespace lumaroq
