#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"
#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace lumaroq::markdown {

enum class BlockType {
    Document, BlockQuote, List, Item, Paragraph, Heading, ThematicBreak, CodeBlock, HtmlBlock, Table,
    FootnoteDefinition
};

// One block while the block structure is built; inline content is parsed afterwards.
struct Block {
    BlockType type = BlockType::Document;
    Block *parent = nullptr;
    std::vector<Block *> children;
    bool open = true;
    bool lastLineBlank = false;
    bool lastLineChecked = false;
    int startLine = 0;
    int endLine = 0;
    std::string content;
    // Lists and items.
    bool ordered = false;
    char bullet = 0;
    int start = 1;
    int padding = 0;
    int markerOffset = 0;
    bool tight = true;
    // Code and HTML blocks, headings.
    bool fenced = false;
    char fenceChar = 0;
    int fenceLength = 0;
    int fenceOffset = 0;
    std::string info;
    int level = 0;
    int htmlKind = 0;
    // Tables: the header and body rows as raw lines, the alignment of each column ('l', 'c', 'r' or 0).
    std::vector<std::string> rows;
    std::string alignments;
    // Footnote definitions.
    std::string label;
};

struct ReferenceDefinition {
    int line = 0;
    std::string label;
    LinkReference reference;
};

struct BlockTree {
    std::deque<Block> arena;
    Block *document = nullptr;
    std::vector<ReferenceDefinition> references;
};

// The raw cells of a table row: outer pipes dropped, "\\|" turned into "|", each cell trimmed.
std::vector<std::string> splitTableRow(std::string_view row);

// The block phase of parsing: turns lines into the block structure (CommonMark's container algorithm).
class BlockParser {
public:
    explicit BlockParser(const MarkdownExtensionSet &set);
    // Parses text whose first line has the given number.
    void parse(std::string_view text, int firstLine, BlockTree &out);

private:
    Block *add(BlockType type, int offset);
    void finalize(Block *block, int line);
    void closeUnmatched();
    void processLine(std::string_view line);
    int continues(Block *container);
    int tryStarts(Block *&container, int depth);
    void addLine();
    void findNextNonspace();
    void advanceOffset(int count, bool columns);
    void advanceNextNonspace();
    bool canContain(BlockType parent, BlockType child) const;
    bool acceptsLines(BlockType type) const;
    bool endsWithBlankLine(Block *block) const;
    void extractReferences(Block *paragraph);
    bool tryTable(Block *&container);

    const MarkdownExtensionSet &m_set;
    BlockTree *m_tree = nullptr;
    Block *m_tip = nullptr;
    Block *m_oldTip = nullptr;
    Block *m_lastMatched = nullptr;
    std::string_view m_line;
    int m_lineNumber = 0;
    int m_offset = 0;
    int m_column = 0;
    int m_nextNonspace = 0;
    int m_nextNonspaceColumn = 0;
    int m_indent = 0;
    bool m_indented = false;
    bool m_blank = false;
    bool m_partiallyConsumedTab = false;
    bool m_allClosed = true;
    bool m_tables = false;
    bool m_footnotes = false;
};

} // namespace lumaroq::markdown
