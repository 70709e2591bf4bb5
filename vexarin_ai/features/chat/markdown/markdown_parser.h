#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_arena.h"
#include "vexarin_ai/features/chat/markdown/markdown_block_parser.h"
#include "vexarin_ai/features/chat/markdown/markdown_node.h"
#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

#include <QString>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumaroq {

// A whole parsed text as one tree; it keeps the storage of its nodes alive.
class MarkdownTree {
public:
    const MarkdownNode &root() const { return m_root; }
    bool operator==(const MarkdownTree &other) const { return m_root == other.m_root; }

private:
    friend class MarkdownDocument;
    std::vector<std::shared_ptr<const MarkdownArena>> m_arenas;
    std::shared_ptr<MarkdownArena> m_own;
    MarkdownNode m_root;
};

// The parsed form of one markdown text: its top-level blocks and the footnotes they reference. The nodes live in
// arenas that the document shares with the documents it was parsed from or into; copies are cheap.
class MarkdownDocument {
public:
    const std::vector<const MarkdownNode *> &blocks() const { return m_blocks; }
    // "footnote" elements (attributes "label", "number", "references") in the order of their first reference;
    // definitions that nothing references are left out.
    const std::vector<MarkdownNode> &footnotes() const { return m_footnotes; }
    // The whole tree: a "document" element holding the blocks and, when there are footnotes, a "footnotes" one.
    MarkdownTree tree() const;
    // How many leading top-level blocks were taken over from the previous parse of a shorter text.
    size_t reusedBlocks() const { return m_reused; }
    // How many leading blocks() were taken over: the same blocks as before, though a parse may have moved them.
    size_t keptBlocks() const { return m_keptBlocks; }

private:
    friend class MarkdownParser;
    struct Top {
        int startLine = 0;
        // How many of the blocks come before it.
        uint32_t blocksBefore = 0;
        size_t startOffset = 0; // in the text
        const MarkdownNode *node = nullptr; // null for a footnote definition
        const MarkdownNode *footnote = nullptr;
        const MarkdownArena *arena = nullptr; // where the block lives
        // Ranges of m_labels: every label the block looked up, and the footnotes it references.
        uint32_t lookedUp = 0;
        uint32_t lookedUpCount = 0;
        uint32_t refs = 0;
        uint32_t refsCount = 0;
        // Whether a parse may start again at the block's first line (see markdown::Block).
        bool startsClear = false;
        bool startsAlike = false;
    };
    // The normalised label of a footnote definition.
    static std::string_view footnoteLabel(const Top &top)
    {
        const std::string_view *label = top.footnote ? top.footnote->attribute("label") : nullptr;
        return label ? *label : std::string_view();
    }
    std::span<const std::string> lookedUp(const Top &top) const { return {m_labels.data() + top.lookedUp, top.lookedUpCount}; }
    std::span<const std::string> refs(const Top &top) const { return {m_labels.data() + top.refs, top.refsCount}; }

    // A footnote definition among the tops, and whether it is its label's first.
    struct FootnoteTop {
        size_t top;
        bool first;
    };

    // The arenas that hold the blocks, oldest first; the last is this parse's own, which holds the text from the
    // first block parsed on.
    std::vector<std::shared_ptr<const MarkdownArena>> m_arenas;
    // The memory they hold, and the size of the tree when its blocks were last gathered into one arena.
    size_t m_heldBytes = 0;
    size_t m_compactBytes = 0;
    // The text parsed: in the arena after a parse of the whole, else in a buffer that grows with the stream.
    std::string_view m_text;
    std::shared_ptr<std::string> m_stream;
    // The number of the text's last line.
    int m_lastLine = 0;
    // Everything below is kept in text order, so that a parse of a longer text keeps a prefix of each: taking over
    // a document costs as much as the blocks parsed again, not the whole.
    std::vector<Top> m_tops;
    // The labels of the tops, each top's in one range, the ranges in the order of the tops.
    std::vector<std::string> m_labels;
    std::vector<const MarkdownNode *> m_blocks;
    std::vector<markdown::ReferenceDefinition> m_references;
    // Whether each definition is its label's first, and the definitions by label with the order of their labels.
    std::vector<bool> m_firstReferences;
    std::unordered_map<std::string, markdown::LinkReference> m_referenceMap;
    std::unordered_map<std::string, size_t> m_referenceOrder;
    std::vector<FootnoteTop> m_footnoteTops;
    // The footnote labels defined, with the order of their first definition, and the tops that refer to footnotes.
    std::unordered_map<std::string, size_t> m_footnoteOrder;
    std::vector<size_t> m_refTops;
    std::vector<MarkdownNode> m_footnotes;
    size_t m_reused = 0;
    size_t m_keptBlocks = 0;
};

// CommonMark with the extensions of its set. Parsing a text that extends an earlier one (a streamed answer)
// reuses that parse's finished blocks and parses only the open tail again.
class MarkdownParser {
public:
    explicit MarkdownParser(MarkdownExtensionSet set = {});

    // Texts of 4 GiB or more are refused with std::length_error.
    MarkdownDocument parse(std::string_view text) const;
    MarkdownDocument parse(std::string_view text, const MarkdownDocument &previous) const;
    // The same, taking the previous document over: the work then grows with the text parsed again alone (a stream
    // parses as doc = parser.parse(text, std::move(doc))).
    MarkdownDocument parse(std::string_view text, MarkdownDocument &&previous) const;
    MarkdownDocument parse(const QString &text) const;
    // The text of previous with chunk after it, without looking the earlier text over again: the work per chunk
    // stays the same however long the stream has grown (doc = parser.append(chunk, std::move(doc))).
    MarkdownDocument append(std::string_view chunk, MarkdownDocument &&previous) const;

    const MarkdownExtensionSet &extensionSet() const { return m_set; }

private:
    // How many leading blocks of previous a parse of text can keep (0 for none).
    static size_t reusable(std::string_view text, const MarkdownDocument &previous);
    // The same for a text that is known to extend previous's.
    static size_t reusableTail(const MarkdownDocument &previous);
    // Parses text (with previous, the part that follows its text), keeping the first reuse blocks of previous,
    // which it takes apart.
    MarkdownDocument build(std::string_view text, MarkdownDocument *previous, size_t reuse) const;

    MarkdownExtensionSet m_set;
};

} // namespace lumaroq
