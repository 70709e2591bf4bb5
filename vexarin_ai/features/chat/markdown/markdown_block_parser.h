#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"
#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumaroq::markdown {

enum class BlockType : uint8_t {
    Document, BlockQuote, List, Item, Paragraph, Heading, ThematicBreak, CodeBlock, HtmlBlock, Table,
    FootnoteDefinition
};

// One block while the block structure is built; inline content is parsed afterwards. Its growing members take
// their memory from the tree's pool, which is released as a whole.
struct Block {
    // Blocks live in the pool and are never destroyed one by one: every member takes its memory from the pool.
    explicit Block(std::pmr::memory_resource *pool)
        : children(pool), content(pool), rows(pool)
    {
    }

    BlockType type = BlockType::Document;
    bool open = true;
    bool lastLineBlank = false;
    bool lastLineChecked = false;
    // Whether the lines are in slice (see lines()).
    bool sliced = false;
    // Lists and items.
    bool ordered = false;
    bool tight = true;
    char bullet = 0;
    // Code blocks.
    bool fenced = false;
    char fenceChar = 0;
    int startLine = 0;
    int endLine = 0;
    int start = 1;
    int padding = 0;
    int markerOffset = 0;
    int fenceLength = 0;
    int fenceOffset = 0;
    // Headings and HTML blocks.
    int level = 0;
    int htmlKind = 0;
    Block *parent = nullptr;
    // Where its first line starts in the parsed text.
    size_t startOffset = 0;
    // For top-level blocks, what a parse that starts at their first line may rely on: nothing was open when that
    // line was read, or at least the line was read as such a parse reads it (so the blocks before it were closed
    // by that line alone).
    bool startsClear = false;
    bool startsAlike = false;
    std::pmr::vector<Block *> children;
    // The lines of a paragraph or heading: while they lie unbroken in the parsed text, a slice of it; else
    // (and for code and HTML blocks always) a copy in content.
    std::pmr::string content;
    std::string_view slice;
    std::string_view lines() const { return sliced ? slice : std::string_view(content); }
    void dropFront(size_t n)
    {
        if (sliced)
            slice.remove_prefix(n);
        else
            content.erase(0, n);
    }
    void truncate(size_t n)
    {
        if (sliced)
            slice = slice.substr(0, n);
        else
            content.resize(n);
    }
    std::string_view info; // of a fenced code block, in the pool
    // Tables: the header and body rows as raw lines (slices of the text or copies in the pool), the alignment
    // of each column ('l', 'c', 'r' or '-').
    std::pmr::vector<std::string_view> rows;
    std::string_view alignments;
    // Footnote definitions (in the pool).
    std::string_view label;
};

struct ReferenceDefinition {
    int line = 0;
    std::string label;
    LinkReference reference;
};

struct BlockTree {
    // The blocks: those of a top-level block that is done with go back as soon as it is closed.
    MarkdownArena pool;
    // The document block, whose list of children outlives them.
    MarkdownArena persistent;
    Block *document = nullptr;
    std::vector<ReferenceDefinition> references;
    // The number after the last line parsed.
    int endLine = 0;
};

// The raw cells of a table row: outer pipes dropped, split at the pipes not escaped with a backslash, each cell
// trimmed (an escaped pipe stays as written).
void tableRowCells(std::string_view row, std::vector<std::string_view> &cells);

// The block phase of parsing: turns lines into the block structure (CommonMark's container algorithm).
class BlockParser {
public:
    explicit BlockParser(const MarkdownExtensionSet &set);
    // Parses text whose first line has the given number.
    void parse(std::string_view text, int firstLine, BlockTree &out);
    // Called with the top-level blocks once they are closed (finished blocks do not change any more), in order,
    // a batch at a time: converting a few dozen blocks in one go keeps the code of each phase in the cache.
    // Once it returns the blocks are done with: they leave the tree and their memory is reused.
    using TopLevelListener = std::function<void(std::span<const Block *const>)>;
    void setTopLevelListener(TopLevelListener listener) { m_topLevelClosed = std::move(listener); }

private:
    Block *newBlock();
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
    void advanceToLineEnd();
    bool canContain(BlockType parent, BlockType child) const;
    bool acceptsLines(BlockType type) const;
    bool endsWithBlankLine(Block *block) const;
    void extractReferences(Block *paragraph);
    bool tryTable(Block *&container);
    // Hands the closed top-level blocks to the listener and gives back their memory.
    void flushClosed();

    const MarkdownExtensionSet &m_set;
    TopLevelListener m_topLevelClosed;
    // Where the pool stood before the open top-level block was added, and before the first block of the batch.
    MarkdownArena::Mark m_topMark;
    MarkdownArena::Mark m_batchMark;
    std::vector<const Block *> m_closed;
    BlockTree *m_tree = nullptr;
    Block *m_tip = nullptr;
    Block *m_oldTip = nullptr;
    Block *m_lastMatched = nullptr;
    std::string_view m_line;
    int m_lineNumber = 0;
    size_t m_lineStart = 0;
    size_t m_previousLineStart = 0;
    int m_offset = 0;
    int m_column = 0;
    // Where the last scan for the next non-space started.
    int m_scannedOffset = -1;
    int m_scannedColumn = -1;
    int m_nextNonspace = 0;
    int m_nextNonspaceColumn = 0;
    int m_indent = 0;
    bool m_indented = false;
    bool m_blank = false;
    bool m_partiallyConsumedTab = false;
    bool m_allClosed = true;
    // Whether no top-level block was open when the current line was read, and whether the line reached the
    // nesting limit (a parse starting at it would nest one level further).
    bool m_lineClear = true;
    bool m_depthReached = false;
    // Whether the text has carriage returns (its lines then never join into one slice), and where it ends.
    bool m_crs = false;
    const char *m_textEnd = nullptr;
    std::vector<std::string_view> m_cells;
    bool m_tables = false;
    bool m_footnotes = false;
};

} // namespace lumaroq::markdown
