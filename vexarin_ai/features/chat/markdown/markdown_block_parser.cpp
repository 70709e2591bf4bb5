#include "vexarin_ai/features/chat/markdown/markdown_block_parser.h"

#include "vexarin_ai/features/chat/markdown/markdown_html_scan.h"
#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <type_traits>

namespace lumaroq::markdown {

namespace {

constexpr int kCodeIndent = 4;
// Containers nested deeper than this take further markers as text: keeps the tree's recursion bounded.
constexpr int kMaxDepth = 256;
// How many closed top-level blocks wait to be handed on together.
constexpr size_t kTopLevelBatch = 512;

bool isThematicBreak(std::string_view s)
{
    if (s.empty() || (s[0] != '*' && s[0] != '-' && s[0] != '_'))
        return false;
    const char c = s[0];
    int count = 0;
    for (char ch : s) {
        if (ch == c)
            ++count;
        else if (!isSpaceOrTab(ch))
            return false;
    }
    return count >= 3;
}

int setextLevel(std::string_view s)
{
    if (s.empty() || (s[0] != '=' && s[0] != '-'))
        return 0;
    size_t i = 0;
    while (i < s.size() && s[i] == s[0])
        ++i;
    while (i < s.size() && isSpaceOrTab(s[i]))
        ++i;
    return i == s.size() ? (s[0] == '=' ? 1 : 2) : 0;
}

} // namespace

void tableRowCells(std::string_view row, std::vector<std::string_view> &cells)
{
    cells.clear();
    size_t b = 0, e = row.size();
    while (b < e && isAsciiSpace(row[b]))
        ++b;
    while (e > b && isAsciiSpace(row[e - 1]))
        --e;
    row = row.substr(b, e - b);
    if (!row.empty() && row[0] == '|')
        row.remove_prefix(1);
    if (!row.empty() && row.back() == '|' && !(row.size() >= 2 && row[row.size() - 2] == '\\'))
        row.remove_suffix(1);
    auto add = [&](std::string_view cell) {
        while (!cell.empty() && isSpaceOrTab(cell.front()))
            cell.remove_prefix(1);
        while (!cell.empty() && isSpaceOrTab(cell.back()))
            cell.remove_suffix(1);
        cells.push_back(cell);
    };
    size_t start = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            ++i;
        } else if (row[i] == '|') {
            add(row.substr(start, i - start));
            start = i + 1;
        }
    }
    add(row.substr(start));
}

namespace {

// The column alignments of a table's delimiter row, or empty when the line is not one.
std::string delimiterRow(std::string_view line, std::vector<std::string_view> &cells)
{
    // Only pipes, colons, dashes and white space: most lines fail at their first byte.
    bool pipe = false;
    for (const char c : line) {
        if (c == '|')
            pipe = true;
        else if (c != ':' && c != '-' && c != ' ' && c != '\t' && c != '\f' && c != '\v')
            return {};
    }
    if (!pipe)
        return {};
    std::string aligns;
    tableRowCells(line, cells);
    for (const std::string_view cell : cells) {
        if (cell.empty())
            return {};
        size_t i = 0;
        const bool left = cell[i] == ':';
        if (left)
            ++i;
        const size_t dashes = i;
        while (i < cell.size() && cell[i] == '-')
            ++i;
        if (i == dashes)
            return {};
        const bool right = i < cell.size() && cell[i] == ':';
        if (right)
            ++i;
        if (i != cell.size())
            return {};
        aligns += left && right ? 'c' : right ? 'r' : left ? 'l' : '-';
    }
    return aligns;
}

} // namespace

BlockParser::BlockParser(const MarkdownExtensionSet &set) : m_set(set)
{
    m_tables = set.has(MarkdownBlockSyntax::Table);
    m_footnotes = set.has(MarkdownBlockSyntax::FootnoteDefinition);
}

inline bool BlockParser::canContain(BlockType parent, BlockType child) const
{
    switch (parent) {
    case BlockType::Document: case BlockType::BlockQuote: case BlockType::Item: case BlockType::FootnoteDefinition:
        return child != BlockType::Item;
    case BlockType::List:
        return child == BlockType::Item;
    default:
        return false;
    }
}

inline bool BlockParser::acceptsLines(BlockType type) const
{
    return type == BlockType::Paragraph || type == BlockType::CodeBlock || type == BlockType::HtmlBlock;
}

void BlockParser::parse(std::string_view text, int firstLine, BlockTree &out)
{
    m_tree = &out;
    out.references.clear();
    std::pmr::memory_resource &persistent = out.persistent;
    out.document = new (persistent.allocate(sizeof(Block), alignof(Block))) Block(&persistent);
    m_topMark = out.pool.mark();
    m_closed.clear();
    out.document->startLine = firstLine;
    m_tip = m_oldTip = m_lastMatched = out.document;
    m_lineNumber = firstLine;
    m_lineStart = m_previousLineStart = 0;
    // A line ends at a line feed, a carriage return or both; from the first carriage return on, lines are no
    // longer joined into slices of the text.
    m_crs = false;
    m_textEnd = text.data() + text.size();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = pos + findLineEnd(text.data() + pos, text.size() - pos);
        if (end < text.size() && text[end] == '\r')
            m_crs = true;
        m_previousLineStart = m_lineStart;
        m_lineStart = pos;
        // A heading or a thematic break never takes the next line: it is as good as closed.
        const auto &top = out.document->children;
        m_lineClear = top.empty() || !top.back()->open || top.back()->type == BlockType::Heading
            || top.back()->type == BlockType::ThematicBreak;
        m_depthReached = false;
        processLine(text.substr(pos, end - pos));
        if (m_depthReached && !top.empty() && top.back()->open && top.back()->startLine == m_lineNumber)
            top.back()->startsAlike = top.back()->startsClear;
        ++m_lineNumber;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            pos = end + 2;
        else
            pos = end < text.size() ? end + 1 : end;
    }
    out.endLine = m_lineNumber;
    while (m_tip)
        finalize(m_tip, m_lineNumber - 1);
    flushClosed();
}

void BlockParser::flushClosed()
{
    if (m_closed.empty())
        return;
    m_topLevelClosed(m_closed);
    m_closed.clear();
    // Nothing else lives in the pool past the batch's first block: the open block, if any, comes later.
    m_tree->pool.rewind(m_batchMark);
}

Block *BlockParser::newBlock()
{
    std::pmr::memory_resource &pool = m_tree->pool;
    void *memory = pool.allocate(sizeof(Block), alignof(Block));
    return new (memory) Block(&pool);
}

Block *BlockParser::add(BlockType type, int offset)
{
    (void)offset;
    while (!canContain(m_tip->type, type))
        finalize(m_tip, m_lineNumber - 1);
    Block *b;
    if (m_tip == m_tree->document) {
        m_topMark = m_tree->pool.mark();
        b = newBlock();
        // A block that starts at the top level is made as a parse starting at its line would make it: what was
        // open above either took the line or, not taking it, read it no differently.
        b->startsClear = m_lineClear;
        b->startsAlike = true;
    } else {
        b = newBlock();
    }
    b->type = type;
    b->parent = m_tip;
    b->startLine = b->endLine = m_lineNumber;
    b->startOffset = m_lineStart;
    m_tip->children.push_back(b);
    m_tip = b;
    return b;
}

inline void BlockParser::findNextNonspace()
{
    // Nothing moved since the last scan of this line: its results stand.
    if (m_offset == m_scannedOffset && m_column == m_scannedColumn)
        return;
    m_scannedOffset = m_offset;
    m_scannedColumn = m_column;
    int i = m_offset, cols = m_column;
    while (i < int(m_line.size())) {
        const char c = m_line[size_t(i)];
        if (c == ' ') {
            ++i;
            ++cols;
        } else if (c == '\t') {
            ++i;
            cols += 4 - (cols % 4);
        } else {
            break;
        }
    }
    m_blank = i >= int(m_line.size());
    m_nextNonspace = i;
    m_nextNonspaceColumn = cols;
    m_indent = m_nextNonspaceColumn - m_column;
    m_indented = m_indent >= kCodeIndent;
}

inline void BlockParser::advanceNextNonspace()
{
    m_offset = m_nextNonspace;
    m_column = m_nextNonspaceColumn;
    m_partiallyConsumedTab = false;
}

// For lines a leaf block takes whole: nothing reads the column afterwards.
inline void BlockParser::advanceToLineEnd()
{
    m_offset = std::max(m_offset, int(m_line.size()));
    m_partiallyConsumedTab = false;
}

inline void BlockParser::advanceOffset(int count, bool columns)
{
    while (count > 0 && m_offset < int(m_line.size())) {
        const char c = m_line[size_t(m_offset)];
        if (c == '\t') {
            const int charsToTab = 4 - (m_column % 4);
            if (columns) {
                m_partiallyConsumedTab = charsToTab > count;
                const int advance = std::min(charsToTab, count);
                m_column += advance;
                m_offset += m_partiallyConsumedTab ? 0 : 1;
                count -= advance;
            } else {
                m_partiallyConsumedTab = false;
                m_column += charsToTab;
                m_offset += 1;
                count -= 1;
            }
        } else {
            m_partiallyConsumedTab = false;
            m_offset += 1;
            m_column += 1;
            count -= 1;
        }
    }
}

inline void BlockParser::addLine()
{
    Block *tip = m_tip;
    if (tip->type == BlockType::Paragraph && !m_partiallyConsumedTab && !m_crs) {
        // Lines that follow each other in the text with nothing taken off their start stay one slice of it.
        const char *begin = m_line.data() + std::min(size_t(m_offset), m_line.size());
        const char *end = m_line.data() + m_line.size();
        const size_t n = size_t(end - begin) + (end < m_textEnd ? 1 : 0);
        if (!tip->sliced && tip->content.empty()) {
            tip->sliced = true;
            tip->slice = std::string_view(begin, n);
            return;
        }
        if (tip->sliced && tip->slice.data() + tip->slice.size() == begin) {
            tip->slice = std::string_view(tip->slice.data(), tip->slice.size() + n);
            return;
        }
    }
    if (tip->sliced) {
        tip->content.assign(tip->slice);
        tip->sliced = false;
    }
    if (m_partiallyConsumedTab) {
        ++m_offset;
        const int charsToTab = 4 - (m_column % 4);
        tip->content.append(size_t(charsToTab), ' ');
    }
    if (m_offset < int(m_line.size()))
        tip->content.append(m_line.substr(size_t(m_offset)));
    tip->content += '\n';
}

inline void BlockParser::closeUnmatched()
{
    if (!m_allClosed) {
        while (m_oldTip != m_lastMatched) {
            Block *parent = m_oldTip->parent;
            finalize(m_oldTip, m_lineNumber - 1);
            m_oldTip = parent;
        }
        m_allClosed = true;
    }
}

bool BlockParser::endsWithBlankLine(Block *block) const
{
    while (block) {
        if (block->lastLineBlank)
            return true;
        if (!block->lastLineChecked && (block->type == BlockType::List || block->type == BlockType::Item)) {
            block->lastLineChecked = true;
            block = block->children.empty() ? nullptr : block->children.back();
        } else {
            block->lastLineChecked = true;
            break;
        }
    }
    return false;
}

void BlockParser::extractReferences(Block *p)
{
    std::string_view rest = p->lines();
    int line = p->startLine;
    while (!rest.empty() && rest[0] == '[') {
        std::string label;
        LinkReference ref;
        const size_t n = InlineParser::parseReference(rest, &label, &ref);
        if (n == 0)
            break;
        m_tree->references.push_back(ReferenceDefinition{line, std::move(label), std::move(ref)});
        for (size_t i = 0; i < n; ++i)
            line += rest[i] == '\n' ? 1 : 0;
        rest.remove_prefix(n);
    }
    if (rest.size() != p->lines().size())
        p->dropFront(p->lines().size() - rest.size());
}

void BlockParser::finalize(Block *block, int line)
{
    Block *above = block->parent;
    block->open = false;
    block->endLine = std::max(line, block->startLine);
    switch (block->type) {
    case BlockType::BlockQuote: case BlockType::Item: case BlockType::FootnoteDefinition:
        // Trailing blank lines belong to no block.
        if (!block->children.empty())
            block->endLine = std::max(block->startLine, block->children.back()->endLine);
        break;
    case BlockType::Paragraph: {
        extractReferences(block);
        const std::string_view lines = block->lines();
        const bool blank = std::all_of(lines.begin(), lines.end(), isAsciiSpace);
        if (blank && above) {
            // A paragraph of definitions only leaves no block behind.
            // It is nearly always the last child: search from the back.
            auto &siblings = above->children;
            for (size_t i = siblings.size(); i-- > 0;) {
                if (siblings[i] == block) {
                    siblings.erase(siblings.begin() + long(i));
                    break;
                }
            }
        }
        break;
    }
    case BlockType::CodeBlock:
        if (block->fenced) {
            const size_t nl = block->content.find('\n');
            std::string_view first = std::string_view(block->content).substr(0, nl);
            while (!first.empty() && isAsciiSpace(first.front()))
                first.remove_prefix(1);
            while (!first.empty() && isAsciiSpace(first.back()))
                first.remove_suffix(1);
            block->info = m_tree->pool.copy(unescape(first));
            block->content.erase(0, nl == std::string::npos ? block->content.size() : nl + 1);
        } else {
            // Trailing blank lines are not part of indented code.
            std::pmr::string &c = block->content;
            size_t end = c.size();
            for (;;) {
                size_t k = end;
                while (k > 0 && c[k - 1] == ' ')
                    --k;
                if (k > 0 && c[k - 1] == '\n' && k - 1 > 0 && end != c.size() + 1) {
                    size_t prev = k - 1;
                    size_t j = prev;
                    while (j > 0 && c[j - 1] == ' ')
                        --j;
                    if (j > 0 && c[j - 1] == '\n') {
                        end = prev;
                        continue;
                    }
                }
                break;
            }
            c.resize(end);
            while (!c.empty() && c.back() == ' ')
                c.pop_back();
            if (!c.empty() && c.back() != '\n')
                c += '\n';
            block->endLine = block->startLine + std::max<int>(0, int(std::count(c.begin(), c.end(), '\n')) - 1);
        }
        break;
    case BlockType::HtmlBlock: {
        std::pmr::string &c = block->content;
        while (!c.empty() && (c.back() == '\n' || c.back() == ' ')) {
            const size_t nl = c.find_last_of('\n');
            if (c.back() == ' ' && (nl == std::string::npos || c.find_first_not_of(' ', nl + 1) != std::string::npos))
                break;
            c.pop_back();
        }
        break;
    }
    case BlockType::List: {
        if (!block->children.empty())
            block->endLine = std::max(block->startLine, block->children.back()->endLine);
        for (size_t i = 0; i < block->children.size() && block->tight; ++i) {
            Block *item = block->children[i];
            const bool lastItem = i + 1 == block->children.size();
            if (!lastItem && endsWithBlankLine(item)) {
                block->tight = false;
                break;
            }
            for (size_t j = 0; j < item->children.size(); ++j) {
                const bool lastSub = j + 1 == item->children.size();
                if ((!lastItem || !lastSub) && endsWithBlankLine(item->children[j])) {
                    block->tight = false;
                    break;
                }
            }
        }
        break;
    }
    default:
        break;
    }
    m_tip = above;
    // A paragraph of definitions only has left its parent already.
    if (above && above == m_tree->document && m_topLevelClosed && !above->children.empty()
        && above->children.back() == block) {
        // The listener holds on to what it still needs; the parser looks no further than the open block.
        above->children.pop_back();
        if (m_closed.empty())
            m_batchMark = m_topMark;
        m_closed.push_back(block);
        if (m_closed.size() >= kTopLevelBatch)
            flushClosed();
    }
}

inline int BlockParser::continues(Block *c)
{
    switch (c->type) {
    case BlockType::Document:
        return 0;
    case BlockType::BlockQuote:
        if (!m_indented && m_nextNonspace < int(m_line.size()) && m_line[size_t(m_nextNonspace)] == '>') {
            advanceNextNonspace();
            advanceOffset(1, false);
            if (m_offset < int(m_line.size()) && isSpaceOrTab(m_line[size_t(m_offset)]))
                advanceOffset(1, true);
            return 0;
        }
        return 1;
    case BlockType::Item:
        if (m_blank) {
            if (c->children.empty())
                return 1;
            advanceNextNonspace();
        } else if (m_indent >= c->markerOffset + c->padding) {
            advanceOffset(c->markerOffset + c->padding, true);
        } else {
            return 1;
        }
        return 0;
    case BlockType::FootnoteDefinition:
        if (m_blank)
            advanceNextNonspace();
        else if (m_indent >= kCodeIndent)
            advanceOffset(kCodeIndent, true);
        else
            return 1;
        return 0;
    case BlockType::Heading: case BlockType::ThematicBreak:
        return 1;
    case BlockType::CodeBlock:
        if (c->fenced) {
            if (m_indent <= 3 && m_nextNonspace < int(m_line.size()) && m_line[size_t(m_nextNonspace)] == c->fenceChar) {
                size_t i = size_t(m_nextNonspace);
                while (i < m_line.size() && m_line[i] == c->fenceChar)
                    ++i;
                const int length = int(i - size_t(m_nextNonspace));
                while (i < m_line.size() && isSpaceOrTab(m_line[i]))
                    ++i;
                if (length >= c->fenceLength && i == m_line.size()) {
                    finalize(c, m_lineNumber);
                    return 2;
                }
            }
            for (int i = c->fenceOffset; i > 0 && m_offset < int(m_line.size()) && isSpaceOrTab(m_line[size_t(m_offset)]); --i)
                advanceOffset(1, true);
        } else if (m_indent >= kCodeIndent) {
            advanceOffset(kCodeIndent, true);
        } else if (m_blank) {
            advanceNextNonspace();
        } else {
            return 1;
        }
        return 0;
    case BlockType::HtmlBlock:
        return m_blank && (c->htmlKind == 6 || c->htmlKind == 7) ? 1 : 0;
    case BlockType::Paragraph: case BlockType::Table:
        return m_blank ? 1 : 0;
    case BlockType::List:
        return 0;
    }
    return 1;
}

bool BlockParser::tryTable(Block *&container)
{
    const std::string aligns = delimiterRow(m_line.substr(size_t(m_nextNonspace)), m_cells);
    if (aligns.empty())
        return false;
    const std::string_view content = container->lines();
    size_t end = content.size();
    if (end > 0 && content[end - 1] == '\n')
        --end;
    const size_t start = content.rfind('\n', end == 0 ? 0 : end - 1);
    const size_t headerStart = start == std::string::npos || start >= end ? 0 : start + 1;
    const std::string header(content.substr(headerStart, end - headerStart));
    tableRowCells(header, m_cells);
    if (m_cells.size() != aligns.size())
        return false;
    container->truncate(headerStart);
    Block *paragraph = container;
    Block *above = paragraph->parent;
    const int headerLine = m_lineNumber - 1;
    // A header taken from a paragraph's middle was read as part of that paragraph: a parse starting at the header
    // would read it on its own (as indented code, say).
    const bool clear = headerStart == 0 && paragraph->startsClear;
    const bool alike = headerStart == 0 && paragraph->startsAlike;
    if (headerStart > 0) {
        // The lines above the header stay a paragraph of their own.
        finalize(paragraph, headerLine - 1);
    } else {
        above->children.pop_back();
    }
    m_tip = above;
    Block *table = add(BlockType::Table, m_offset);
    table->startLine = headerLine;
    table->startOffset = m_previousLineStart;
    table->startsClear = clear;
    table->startsAlike = alike;
    table->alignments = m_tree->pool.copy(aligns);
    table->rows.push_back(m_tree->pool.copy(header));
    container = table;
    advanceToLineEnd();
    return true;
}

int BlockParser::tryStarts(Block *&container, int depth)
{
    const std::string_view rest = m_line.substr(size_t(m_nextNonspace));
    const char c = rest.empty() ? '\0' : rest[0];
    if (depth > kMaxDepth) {
        m_depthReached = true;
        return 0;
    }
    // A table's delimiter row follows its header line, which began a paragraph.
    if (m_tables && !m_indented && container->type == BlockType::Paragraph && tryTable(container))
        return 2;
    if (!m_indented) {
        if (c == '>') {
            advanceNextNonspace();
            advanceOffset(1, false);
            if (m_offset < int(m_line.size()) && isSpaceOrTab(m_line[size_t(m_offset)]))
                advanceOffset(1, true);
            closeUnmatched();
            container = add(BlockType::BlockQuote, m_nextNonspace);
            return 1;
        }
        if (c == '#') {
            size_t n = 0;
            while (n < rest.size() && rest[n] == '#')
                ++n;
            if (n <= 6 && (n == rest.size() || isSpaceOrTab(rest[n]))) {
                advanceNextNonspace();
                advanceOffset(int(n), false);
                closeUnmatched();
                Block *h = add(BlockType::Heading, m_nextNonspace);
                h->level = int(n);
                std::string_view t = m_line.substr(std::min(size_t(m_offset), m_line.size()));
                while (!t.empty() && isSpaceOrTab(t.front()))
                    t.remove_prefix(1);
                while (!t.empty() && isSpaceOrTab(t.back()))
                    t.remove_suffix(1);
                size_t k = t.size();
                while (k > 0 && t[k - 1] == '#')
                    --k;
                if (k == 0)
                    t = {};
                else if (k < t.size() && isSpaceOrTab(t[k - 1])) {
                    t = t.substr(0, k);
                    while (!t.empty() && isSpaceOrTab(t.back()))
                        t.remove_suffix(1);
                }
                h->slice = t;
                h->sliced = true;
                advanceToLineEnd();
                container = h;
                return 2;
            }
        }
        if (c == '`' || c == '~') {
            size_t n = 0;
            while (n < rest.size() && rest[n] == c)
                ++n;
            if (n >= 3 && (c == '~' || rest.find('`', n) == std::string_view::npos)) {
                closeUnmatched();
                Block *code = add(BlockType::CodeBlock, m_nextNonspace);
                code->fenced = true;
                code->fenceChar = c;
                code->fenceLength = int(n);
                code->fenceOffset = m_indent;
                advanceNextNonspace();
                advanceOffset(int(n), false);
                container = code;
                return 2;
            }
        }
        if (c == '<') {
            const int kind = htmlBlockStart(rest, container->type == BlockType::Paragraph);
            if (kind) {
                closeUnmatched();
                Block *html = add(BlockType::HtmlBlock, m_offset);
                html->htmlKind = kind;
                container = html;
                return 2;
            }
        }
        if (container->type == BlockType::Paragraph) {
            const int level = setextLevel(rest);
            if (level) {
                closeUnmatched();
                extractReferences(container);
                const std::string_view lines = container->lines();
                const bool blank = std::all_of(lines.begin(), lines.end(), isAsciiSpace);
                if (!blank) {
                    container->type = BlockType::Heading;
                    container->level = level;
                    size_t keep = lines.size();
                    while (keep > 0 && isAsciiSpace(lines[keep - 1]))
                        --keep;
                    container->truncate(keep);
                    advanceToLineEnd();
                    return 2;
                }
            }
        }
        if (isThematicBreak(rest)) {
            closeUnmatched();
            container = add(BlockType::ThematicBreak, m_nextNonspace);
            advanceToLineEnd();
            return 2;
        }
        if (m_footnotes && rest.starts_with("[^") && container->type != BlockType::Paragraph) {
            size_t k = 2;
            while (k < rest.size() && rest[k] != ']' && rest[k] != '[' && !isAsciiSpace(rest[k]))
                ++k;
            if (k > 2 && k + 1 < rest.size() && rest[k] == ']' && rest[k + 1] == ':') {
                closeUnmatched();
                Block *def = add(BlockType::FootnoteDefinition, m_nextNonspace);
                def->label = m_tree->pool.copy(normalizeLabel(rest.substr(2, k - 2)));
                advanceNextNonspace();
                advanceOffset(int(k + 2), false);
                container = def;
                return 1;
            }
        }
        // List items.
        size_t n = 0;
        bool ordered = false;
        int startNumber = 1;
        char bullet = 0;
        if (c == '*' || c == '+' || c == '-') {
            n = 1;
            bullet = c;
        } else if (isDigit(c)) {
            while (n < rest.size() && n < 10 && isDigit(rest[n]))
                ++n;
            if (n <= 9 && n < rest.size() && (rest[n] == '.' || rest[n] == ')')) {
                ordered = true;
                bullet = rest[n];
                startNumber = 0;
                for (size_t k = 0; k < n; ++k)
                    startNumber = startNumber * 10 + (rest[k] - '0');
                ++n;
            } else {
                n = 0;
            }
        }
        if (n > 0 && (n == rest.size() || isSpaceOrTab(rest[n]))) {
            const bool blankItem = std::all_of(rest.begin() + long(n), rest.end(), isSpaceOrTab);
            const bool interrupts = container->type == BlockType::Paragraph;
            if (!(interrupts && (blankItem || (ordered && startNumber != 1)))) {
                const int markerOffset = m_indent;
                advanceNextNonspace();
                advanceOffset(int(n), true);
                const int spacesStartCol = m_column;
                const int spacesStartOffset = m_offset;
                do {
                    advanceOffset(1, true);
                } while (m_column - spacesStartCol < 5 && m_offset < int(m_line.size())
                         && isSpaceOrTab(m_line[size_t(m_offset)]));
                const bool emptyRest = m_offset >= int(m_line.size());
                const int spaces = m_column - spacesStartCol;
                int padding;
                if (spaces >= 5 || spaces < 1 || emptyRest) {
                    padding = int(n) + 1;
                    m_column = spacesStartCol;
                    m_offset = spacesStartOffset;
                    m_partiallyConsumedTab = false;
                    if (m_offset < int(m_line.size()) && isSpaceOrTab(m_line[size_t(m_offset)]))
                        advanceOffset(1, true);
                } else {
                    padding = int(n) + spaces;
                }
                closeUnmatched();
                if (m_tip->type != BlockType::List || m_tip->ordered != ordered || m_tip->bullet != bullet) {
                    Block *list = add(BlockType::List, m_nextNonspace);
                    list->ordered = ordered;
                    list->bullet = bullet;
                    list->start = startNumber;
                }
                Block *item = add(BlockType::Item, m_nextNonspace);
                item->ordered = ordered;
                item->bullet = bullet;
                item->padding = padding;
                item->markerOffset = markerOffset;
                container = item;
                return 1;
            }
        }
    }
    if (m_indented && m_tip->type != BlockType::Paragraph && !m_blank) {
        advanceOffset(kCodeIndent, true);
        closeUnmatched();
        container = add(BlockType::CodeBlock, m_offset);
        return 2;
    }
    return 0;
}

void BlockParser::processLine(std::string_view line)
{
    m_line = line;
    m_offset = m_column = 0;
    m_scannedOffset = -1;
    m_blank = m_partiallyConsumedTab = false;
    Block *container = m_tree->document;
    m_oldTip = m_tip;
    while (!container->children.empty() && container->children.back()->open) {
        container = container->children.back();
        findNextNonspace();
        const int r = continues(container);
        if (r == 1) {
            container = container->parent;
            break;
        }
        if (r == 2)
            return;
    }
    m_allClosed = container == m_oldTip;
    m_lastMatched = container;
    bool matchedLeaf = container->type != BlockType::Paragraph && acceptsLines(container->type);
    int depth = 0;
    for (Block *b = container; b; b = b->parent)
        ++depth;
    while (!matchedLeaf) {
        findNextNonspace();
        if (!m_indented && m_nextNonspace < int(m_line.size())) {
            static constexpr auto kStarts = [] {
                std::array<bool, 256> starts{};
                for (unsigned char s : std::string_view("#`~*+_=<>0123456789-[|:"))
                    starts[s] = true;
                return starts;
            }();
            if (!kStarts[static_cast<unsigned char>(m_line[size_t(m_nextNonspace)])]) {
                advanceNextNonspace();
                break;
            }
        }
        const int r = tryStarts(container, depth);
        depth += 2;
        if (r == 0) {
            advanceNextNonspace();
            break;
        }
        if (r == 2)
            matchedLeaf = true;
    }
    if (!m_allClosed && !m_blank && m_tip->type == BlockType::Paragraph) {
        addLine();
        return;
    }
    closeUnmatched();
    if (m_blank && !container->children.empty())
        container->children.back()->lastLineBlank = true;
    const BlockType t = container->type;
    const bool lastLineBlank = m_blank
        && !(t == BlockType::BlockQuote || (t == BlockType::CodeBlock && container->fenced)
             || (t == BlockType::Item && container->children.empty() && container->startLine == m_lineNumber));
    for (Block *b = container; b; b = b->parent)
        b->lastLineBlank = lastLineBlank;
    if (acceptsLines(t)) {
        addLine();
        if (t == BlockType::HtmlBlock && container->htmlKind >= 1 && container->htmlKind <= 5
            && htmlBlockEnds(container->htmlKind, m_line.substr(size_t(std::min<int>(m_offset, int(m_line.size()))))))
            finalize(container, m_lineNumber);
    } else if (t == BlockType::Table && !m_blank && m_offset < int(m_line.size())) {
        container->rows.push_back(m_line.substr(size_t(m_offset)));
    } else if (m_offset < int(m_line.size()) && !m_blank) {
        add(BlockType::Paragraph, m_offset);
        advanceNextNonspace();
        addLine();
    }
}

} // namespace lumaroq::markdown
